/*
 * Follows the window title through the life of a project: new, edited, saved, edited again, loaded
 * from another file, saved under a new name and replaced by a new one. It compares Qt's raw title,
 * which may hold the "[*]" placeholder, with the title given to the native window, where the
 * placeholder is already resolved. The steps build on each other in one window, so their order
 * counts. A second test checks the Exit shortcut and the menu mnemonics.
 */
#include "data/dataserializer.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QWindow>

namespace {
class TessaloomWindowTitleTest : public WindowFixture {
protected:
    // The title the window system is given: "[*]" already turned into the mark or nothing.
    static QString shownTitle(const TessaloomWindow& window) {
        // The native handle exists only once the window has been created on the platform. Before
        // that an empty string is returned, so a comparison fails instead of reading through null.
        return window.windowHandle() ? window.windowHandle()->title() : QString();
    }
    QString writeProject(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(DataSerializer::saveProject(*DataSerializer::createDefaultProject(), file));
        return path(name);
    }
};

// A new project keeps the program's name; a saved or opened one is named by its file, with the
// unsaved mark while it has changes that are not saved.
TEST_F(TessaloomWindowTitleTest, TheTitleNamesTheProjectFileAndMarksUnsavedChanges) {
    const QString program = "Tessaloom 3.1.1";
    TessaloomWindow window(QString{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), program);
    EXPECT_EQ(shownTitle(window), program);
    EXPECT_TRUE(window.windowFilePath().isEmpty());

    window.project()->print()->setWidth("4");
    // The title of a new project holds no "[*]", so there is no place where the mark could appear.
    EXPECT_EQ(shownTitle(window), program) << "a new project has no name to mark";

    {
        ModalHelper modal;
        // The name is typed without a suffix; the path expected below shows that saving adds
        // ".tessaloom".
        modal.typeFileName(path("first"));
        window.findChild<QAction*>("saveProjectAction")->trigger();
        ASSERT_TRUE(modal.allAnswered());
    }
    EXPECT_EQ(window.windowFilePath(), path("first.tessaloom"));
    // windowTitle() keeps the placeholder as it was set. The shown title replaces it with nothing
    // while the window is unmodified and with "*" after an edit: "first.tessaloom - " becomes
    // "first.tessaloom* - ".
    EXPECT_EQ(window.windowTitle(), "first.tessaloom[*] - " + program);
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(shownTitle(window), "first.tessaloom - " + program);

    window.project()->print()->setWidth("5");
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(shownTitle(window), "first.tessaloom* - " + program);

    window.findChild<QAction*>("saveProjectAction")->trigger(); // the file is known: no dialog
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(shownTitle(window), "first.tessaloom - " + program);

    const QString second = writeProject("second.tessaloom");
    window.loadFile(second);
    EXPECT_EQ(window.windowFilePath(), QFileInfo(second).absoluteFilePath());
    EXPECT_EQ(shownTitle(window), "second.tessaloom - " + program);
    window.project()->print()->setWidth("6");
    EXPECT_EQ(shownTitle(window), "second.tessaloom* - " + program);

    {
        // Saving under another name starts from the marked "second.tessaloom*", so it has to
        // change the name and drop the mark together.
        ModalHelper modal;
        modal.typeFileName(path("third"));
        window.findChild<QAction*>("saveProjectAsAction")->trigger();
        ASSERT_TRUE(modal.allAnswered());
    }
    EXPECT_EQ(shownTitle(window), "third.tessaloom - " + program);

    {
        ModalHelper modal;
        modal.pressButton("Yes");
        window.findChild<QAction*>("newProjectAction")->trigger();
        ASSERT_TRUE(modal.allAnswered());
    }
    // Back to the state of the start: no file path, no placeholder and no mark, although a named
    // project was open just before.
    EXPECT_EQ(window.windowTitle(), program);
    EXPECT_EQ(shownTitle(window), program);
    EXPECT_TRUE(window.windowFilePath().isEmpty());
    EXPECT_FALSE(window.isWindowModified());
}

// Exit has the platform's Quit keys, and every menu of the bar a mnemonic of its own.
TEST_F(TessaloomWindowTitleTest, ExitHasTheQuitKeysAndEveryMenuAMnemonic) {
    TessaloomWindow window(QString{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* exit = window.findChild<QAction*>("exitAction");
    ASSERT_NE(exit, nullptr);
    // The offscreen platform knows no Quit keys; X11 desktops have Ctrl+Q.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    // Compared with the platform's own list and not with fixed keys, so the check also holds where
    // that list is empty.
    EXPECT_EQ(exit->shortcuts(), quit);

    QSet<QKeySequence> mnemonics;
    for (QAction* menu : window.menuBar()->actions()) {
        SCOPED_TRACE(menu->text().toStdString());
        // The mnemonic comes from the ampersand in the text: "&File" gives Alt+F. A text without
        // one gives an empty sequence.
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        EXPECT_FALSE(mnemonic.isEmpty());
        EXPECT_FALSE(mnemonics.contains(mnemonic)) << "taken by another menu";
        mnemonics.insert(mnemonic);
    }

    // Without Quit keys there is nothing to press, and the rest of the test does not apply.
    if (quit.isEmpty())
        return;
    // A saved project closes without a question, which would otherwise keep the window open. The
    // window must also be active, since its shortcuts do not fire in an inactive one.
    window.project()->setSaved(true);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keySequence(&window, quit.first());
    EXPECT_FALSE(window.isVisible()) << "the Quit keys close a saved project's window";
}
} // namespace
