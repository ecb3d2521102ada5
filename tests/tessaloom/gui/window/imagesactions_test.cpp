/*
 * Tests the actions that load images into a project or add them to it, driving the real file
 * dialog through a ModalHelper. Load replaces the present views and add appends to them; both
 * share one project here, so a test can mix them. Answers are queued before an action is
 * triggered, because the dialog blocks inside trigger(). The last test compares the order of a
 * whole loaded folder with the order that the command-line interlacer gives the same files.
 */
#include "tessaloom/gui/window/addimagesaction.h"
#include "tessaloom/gui/window/loadimagesaction.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/sessionproperties.h"
#include "interlacer/interlacerworkerpayload.h"
#include "tessaloom/commandline/interlacecommand.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// Empty files are enough: the actions never open the views.
class ImagesActionTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The set covers upper and lower case endings and, with f.bmp, one type that the actions
        // do not take.
        for (const char* name : {"a.png", "b.jpg", "c.tif", "d.TIFF", "e.jpeg", "f.bmp"}) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Makes the dialogs open in the test's folder, so that bare file names are enough to
        // choose files.
        SessionSettings(Config::getSettingsFile())
            .setValue(SessionProperties::Files::LAST_OPEN_DIR, path(""));
        // Both actions work on the same print, so add continues the sequence that load has left.
        load.setModel(project->print());
        add.setModel(project->print());
    }

    FilesData& files() const { return *project->print()->image()->files(); }

    QStringList names() const {
        QStringList result;
        for (const auto& file : files())
            result << file->fileName();
        return result;
    }

    // Ticks the reverse box (once per click given) before choosing the files.
    static ModalHelper::Action choose(const QStringList& names, int reverseClicks = 0) {
        // The names and the count are captured by value, because the answer runs later, when the
        // dialog opens.
        return [names, reverseClicks](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            auto* box = dialog->findChild<QCheckBox*>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Load in reverse order");
            // Holds for each new dialog, so a reversed load must not leave the box ticked for the
            // next one.
            EXPECT_FALSE(box->isChecked());
            for (int click = 0; click < reverseClicks; ++click)
                box->click();
            ModalHelper::enterFileNames(dialog, names);
        };
    }

    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    // The window is the parent of both actions and is declared before them: the actions are
    // destroyed first and leave its list of children, so it does not try to delete them.
    QWidget window;
    LoadImagesAction load{&window};
    AddImagesAction add{&window};
};

} // namespace

TEST_F(ImagesActionTest, TextsAndTheDialog) {
    EXPECT_EQ(load.text(), "Load images...");
    EXPECT_EQ(load.statusTip(), "Load images to be interlaced");
    EXPECT_EQ(add.text(), "Add images...");
    EXPECT_EQ(add.statusTip(), "Add images to the existing sequence");
    EXPECT_FALSE(load.isCheckable());
    EXPECT_TRUE(add.shortcut().isEmpty());

    ModalHelper modal;
    modal.answer(choose({"a.png"}));
    load.trigger();
    ASSERT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Select images");
    // The filter offers no *.bmp, in line with the check made after the choice.
    EXPECT_EQ(modal.seen(0).nameFilters, QStringList{"Images (*.jpg *.jpeg *.png *.tif *.tiff)"});
    ASSERT_EQ(files().size(), 1);
    EXPECT_EQ(files().item(0)->filePath(), path("a.png"));
    EXPECT_EQ(files().item(0)->fileName(), "a.png");
    EXPECT_TRUE(files().item(0)->isEnabled());
}

// Each case loads e.jpeg first and then makes its own choice. A second load must drop e.jpeg,
// while add must keep it in front and reverse only the new files. Two clicks on the box cancel
// each other out.
TEST_F(ImagesActionTest, OrderOfTheNewViews) {
    struct Case {
        const char* name;
        bool adding;
        int reverseClicks;
        QStringList expected;
    };
    const Case cases[] = {
        {"load in the dialog's order", false, 0, {"a.png", "b.jpg", "c.tif"}},
        {"load reversed", false, 1, {"c.tif", "b.jpg", "a.png"}},
        {"ticked then unticked", false, 2, {"a.png", "b.jpg", "c.tif"}},
        {"added reversed after the old views", true, 1, {"e.jpeg", "c.tif", "b.jpg", "a.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalHelper modal;
        // The opening load also replaces what the previous case left, so the cases do not depend
        // on one another.
        modal.answer(choose({"e.jpeg"})).answer(choose({"a.png", "b.jpg", "c.tif"}, c.reverseClicks));
        load.trigger();
        (c.adding ? static_cast<QAction&>(add) : load).trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(names(), c.expected);
    }
}

TEST_F(ImagesActionTest, OnlyImageFilesAreTakenWhateverTheirLetterCase) {
    ModalHelper modal;
    modal.answer(choose({"d.TIFF", "f.bmp", "e.jpeg"})).answer(choose({"f.bmp"}));
    add.trigger();
    EXPECT_EQ(names(), (QStringList{"d.TIFF", "e.jpeg"}));
    load.trigger(); // nothing left after the filter: the old views stay
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(names(), (QStringList{"d.TIFF", "e.jpeg"}));
}

TEST_F(ImagesActionTest, CancelLeavesTheSequenceAlone) {
    ModalHelper modal;
    // One real choice sets up two views, then each action is cancelled once.
    modal.answer(choose({"a.png", "b.jpg"})).cancel().cancel();
    add.trigger();
    // Starts from a saved project, so that any change made by a cancelled action would show in the
    // flag.
    project->setSaved(true);
    QSignalSpy removed(&files(), &FilesData::beginRemove);
    load.trigger();
    add.trigger();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(names(), (QStringList{"a.png", "b.jpg"}));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(project->saved());
}

TEST_F(ImagesActionTest, LoadReplacesWithOneRemovalThenOneInsertPerView) {
    ModalHelper modal;
    modal.answer(choose({"a.png", "b.jpg", "c.tif", "e.jpeg"})).answer(choose({"d.TIFF", "a.png"}));
    add.trigger();
    // The spies are created after the first add, so they count only what the second choice causes.
    QSignalSpy removals(&files(), &FilesData::beginRemove);
    QSignalSpy inserts(&files(), &FilesData::beginInsert);
    QSignalSpy saves(project.get(), &ProjectData::saveRequest);
    load.trigger();
    EXPECT_TRUE(modal.allAnswered());
    ASSERT_EQ(removals.count(), 1);
    // The signal carries the first and last index, both inclusive: four old views are removed in
    // one step as 0 to 3.
    EXPECT_EQ(removals[0][0].toLongLong(), 0);
    EXPECT_EQ(removals[0][1].toLongLong(), 3);
    ASSERT_EQ(inserts.count(), 2);
    EXPECT_EQ(inserts[0][0].toLongLong(), 0);
    EXPECT_EQ(inserts[1][0].toLongLong(), 1);
    // One request for the removal and one for each of the two inserts.
    EXPECT_EQ(saves.count(), 3);
    EXPECT_FALSE(project->saved());
    EXPECT_EQ(names(), (QStringList{"d.TIFF", "a.png"}));
}

// A path already in the sequence is not filtered out; the two views share the path but have
// different ids.
TEST_F(ImagesActionTest, TheSameFileTwiceMakesTwoViews) {
    ModalHelper modal;
    modal.answer(choose({"a.png"})).answer(choose({"a.png"}));
    add.trigger();
    add.trigger();
    EXPECT_TRUE(modal.allAnswered());
    ASSERT_EQ(files().size(), 2);
    EXPECT_EQ(files().item(0)->filePath(), files().item(1)->filePath());
    EXPECT_NE(files().item(0)->id(), files().item(1)->id());
}

TEST_F(ImagesActionTest, WithoutAProjectNoDialog) {
    // New actions that were never given a model; those of the fixture already have one.
    LoadImagesAction freshLoad(&window);
    AddImagesAction freshAdd(&window);
    ModalHelper modal(std::chrono::milliseconds(300));
    freshLoad.trigger();
    freshAdd.trigger();
    EXPECT_TRUE(modal.seen().isEmpty());
}

namespace {

// The views the command-line interlacer lays under the lenses from a folder, by name.
QStringList commandLineOrder(const QString& folder, const QString& output) {
    const QStringList arguments{"prog", "-i",   folder, "-o",  output,   "--op",     "20",
                                "--hr", "100",  "--vr", "100", "--lo",   "vertical", "--iw",
                                "1",    "--ih", "0.8",  "-m",  "inside", "--ts",     "5"};
    // The expected order comes from the command line's own parser rather than from a list written
    // here, so the two ways of loading are compared directly.
    const InterlacerWorkerPayload payload = InterlaceCommand::parseArguments(arguments);
    QStringList names;
    for (const QString& file : payload.inputFiles())
        names << QFileInfo(file).fileName();
    return names;
}

// As the user who opens the dialog on the folder, presses Ctrl+A in its list and confirms.
ModalHelper::Action chooseWholeFolder(int entries, bool reverse) {
    return [entries, reverse](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        // This child belongs to Qt's own file dialog; a native dialog would not have it.
        auto* list = dialog->findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        // The dialog reads the folder in the background. Pressing Ctrl+A before all the entries
        // are listed would select only some of them.
        ASSERT_TRUE(QTest::qWaitFor(
            [list, entries] { return list->model()->rowCount(list->rootIndex()) == entries; }));
        QCoreApplication::processEvents(); // the dialog sorts what it read on its next turn
        if (reverse)
            dialog->findChild<QCheckBox*>()->click();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    };
}

} // namespace

// The dialog of another locale lists 1, 2, ..., 12 where C lists 1, 10, 11, 12, 2, ...: whichever
// the locale, a whole folder chosen in it loads as the command line lists it.
TEST_F(ImagesActionTest, AWholeFolderLoadsInTheCommandLinesOrderInEveryLocale) {
    const QString folder = path("numbered");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList onDisk;
    for (int number = 1; number <= 12; ++number)
        onDisk << QString("%1.png").arg(number);
    // Pairs that sort differently by digits or by letter case, such as view-9 before view-10 by
    // number but after it by character. A.png and a.png need a file system that tells them apart.
    onDisk << "view-9.jpg" << "view-10.jpg" << "Frame2.tif" << "frame10.tif" << "A.png" << "a.png";
    for (const QString& name : onDisk) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Replaces the folder from SetUp, so the dialogs now open on the numbered files.
    SessionSettings(Config::getSettingsFile()).setValue(SessionProperties::Files::LAST_OPEN_DIR, folder);
    const QStringList expected = commandLineOrder(folder, path("out/print.png"));
    // All 18 files must be listed, or the comparisons below would leave some out.
    ASSERT_EQ(expected.size(), onDisk.size());
    // Makes sure that the reference is in number order; sorted by character, 10.png would follow
    // 1.png.
    ASSERT_EQ(expected.mid(0, 3), (QStringList{"1.png", "2.png", "3.png"}));

    // Remembers the default locale, which is shared by the whole process. The loop uses only
    // EXPECT checks, so the restore at the end is reached after a failed check too.
    const QLocale previous;
    for (const char* locale : {"C", "en_US", "sv_SE"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(locale));
        ModalHelper modal;
        // Two dialogs per locale: the first load keeps the order and the second, with the box
        // ticked, must give exactly the reverse.
        modal.answer(chooseWholeFolder(int(onDisk.size()), false))
            .answer(chooseWholeFolder(int(onDisk.size()), true));
        load.trigger();
        EXPECT_EQ(names(), expected);
        load.trigger();
        QStringList reversed = expected;
        std::ranges::reverse(reversed);
        EXPECT_EQ(names(), reversed);
        EXPECT_TRUE(modal.allAnswered());
    }
    QLocale::setDefault(previous);
}
