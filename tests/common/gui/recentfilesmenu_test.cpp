#include "common/gui/recentfilesmenu.h"

#include "support/qtprinters.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString KEY = QStringLiteral("recentFiles");

class RecentFilesMenuTest : public ::testing::Test {
protected:
    QString settingsFile() const { return m_dir.filePath("settings.ini"); }
    void store(const QStringList& list) const {
        QSettings(settingsFile(), QSettings::IniFormat).setValue(KEY, list);
    }
    QStringList stored() const {
        return QSettings(settingsFile(), QSettings::IniFormat).value(KEY).toStringList();
    }
    static QList<QAction*> shownEntries(const RecentFilesMenu& menu) {
        QList<QAction*> shown;
        for (QAction* action : menu.actions())
            if (action->isVisible() && !action->isSeparator() && action->text() != "Clear")
                shown.append(action);
        return shown;
    }
    static QStringList shownTexts(const RecentFilesMenu& menu) {
        QStringList texts;
        for (QAction* action : shownEntries(menu))
            texts.append(action->text());
        return texts;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RecentFilesMenuTest, TheLatestFileMovesToTheFrontAndTheListKeepsTheMaxCount) {
    store({"/p/a.tessaloom", "/p/b.tessaloom", "/p/c.tessaloom", "/p/d.tessaloom", "/p/e.tessaloom"});
    RecentFilesMenu menu(5, settingsFile(), KEY);
    const struct {
        QString adjusted;
        QStringList expected;
    } steps[] = {
        {"/p/f.tessaloom",
         {"/p/f.tessaloom", "/p/a.tessaloom", "/p/b.tessaloom", "/p/c.tessaloom", "/p/d.tessaloom"}},
        {"/p/c.tessaloom",
         {"/p/c.tessaloom", "/p/f.tessaloom", "/p/a.tessaloom", "/p/b.tessaloom", "/p/d.tessaloom"}},
        {"/p/c.tessaloom",
         {"/p/c.tessaloom", "/p/f.tessaloom", "/p/a.tessaloom", "/p/b.tessaloom", "/p/d.tessaloom"}},
        // Two spellings of one file are two entries.
        {"/P/c.tessaloom",
         {"/P/c.tessaloom", "/p/c.tessaloom", "/p/f.tessaloom", "/p/a.tessaloom", "/p/b.tessaloom"}},
        {"/p//c.tessaloom",
         {"/p//c.tessaloom", "/P/c.tessaloom", "/p/c.tessaloom", "/p/f.tessaloom", "/p/a.tessaloom"}},
    };
    for (const auto& step : steps) {
        menu.adjustForCurrentFile(step.adjusted);
        EXPECT_EQ(stored(), step.expected) << step.adjusted.toStdString();
        EXPECT_EQ(shownEntries(menu).size(), 5);
        EXPECT_TRUE(menu.isEnabled());
    }
    EXPECT_EQ(shownTexts(menu),
              (QStringList{"c.tessaloom", "c.tessaloom", "c.tessaloom", "f.tessaloom", "a.tessaloom"}));
}

TEST_F(RecentFilesMenuTest, AnEntryShowsTheFileNameAndEmitsTheFullPath) {
    store({"/home/me/R&D.tessaloom", "/home/me/trip.tessaloom"});
    RecentFilesMenu menu(5, settingsFile(), KEY);
    QSignalSpy spy(&menu, &RecentFilesMenu::recentFileSelected);
    const QList<QAction*> entries = shownEntries(menu);
    ASSERT_EQ(entries.size(), 2);
    // "&" would otherwise mark a mnemonic and vanish from the entry.
    EXPECT_EQ(entries[0]->text(), "R&&D.tessaloom");
    EXPECT_EQ(entries[0]->iconText(), "R&D.tessaloom");
    EXPECT_EQ(entries[1]->text(), "trip.tessaloom");
    entries[0]->trigger();
    entries[1]->trigger();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "/home/me/R&D.tessaloom");
    EXPECT_EQ(spy.at(1).at(0).toString(), "/home/me/trip.tessaloom");
}

TEST_F(RecentFilesMenuTest, ALongerStoredListShowsTheFirstEntriesUntilTheNextAdjust) {
    const QStringList seven{"/1.tessaloom", "/2.tessaloom", "/3.tessaloom", "/4.tessaloom",
                            "/5.tessaloom", "/6.tessaloom", "/7.tessaloom"};
    store(seven);
    RecentFilesMenu menu(5, settingsFile(), KEY);
    EXPECT_EQ(shownTexts(menu),
              (QStringList{"1.tessaloom", "2.tessaloom", "3.tessaloom", "4.tessaloom", "5.tessaloom"}));
    EXPECT_EQ(stored(), seven);
    menu.adjustForCurrentFile("/1.tessaloom");
    EXPECT_EQ(stored(), seven.first(5));
}

TEST_F(RecentFilesMenuTest, ClearAndAnAbsentKeyLeaveADisabledMenu) {
    {
        RecentFilesMenu menu(5, settingsFile(), KEY);
        EXPECT_TRUE(shownEntries(menu).isEmpty());
        EXPECT_FALSE(menu.isEnabled());
        menu.adjustForCurrentFile("/a.tessaloom");
        EXPECT_TRUE(menu.isEnabled());
    }
    for (const bool byAction : {false, true}) {
        store({"/a.tessaloom", "/b.tessaloom"});
        RecentFilesMenu menu(5, settingsFile(), KEY);
        ASSERT_TRUE(menu.isEnabled());
        if (byAction) {
            QAction* clear = menu.actions().last();
            ASSERT_EQ(clear->text(), "Clear");
            clear->trigger();
        } else {
            menu.clear();
        }
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_TRUE(shownEntries(menu).isEmpty());
        EXPECT_FALSE(menu.isEnabled());
    }
}

TEST_F(RecentFilesMenuTest, TheListIsReadFromTheFileEveryTime) {
    RecentFilesMenu menu(3, settingsFile(), KEY);
    store({"/elsewhere.tessaloom"}); // written by another menu or instance
    menu.adjustForCurrentFile("/here.tessaloom");
    EXPECT_EQ(stored(), (QStringList{"/here.tessaloom", "/elsewhere.tessaloom"}));
}
