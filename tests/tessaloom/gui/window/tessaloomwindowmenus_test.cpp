/*
 * Checks the window's menus and toolbars from a table, where a row gives a place, an action's
 * object name, its text, and the class and title of the window it must open. The row is resolved
 * to an action inside that place, activated as a user would do it, and the window that comes up is
 * cancelled by a ModalHelper, which also records what it saw. One main window serves the whole
 * table, so an entry must leave it open for the rows that follow.
 */
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {
// Where an entry lives: a menu's title or a toolbar's object name.
QList<QAction*> entriesOf(TessaloomWindow& window, const QString& place) {
    // Menu titles are compared with their ampersand, so "&File" matches and "File" would not. A
    // name such as "fileToolbar" matches no menu title and falls through to the toolbar search.
    for (QAction* top : window.menuBar()->actions())
        if (top->text() == place)
            return top->menu()->actions();
    if (auto* toolbar = window.findChild<QToolBar*>(place))
        return toolbar->actions();
    // An unknown place gives an empty list, which entry() turns into null and the test reports at
    // its own check.
    return {};
}

// Searches only the entries of the given place. The same action can sit in a menu and in a
// toolbar, so a search of the whole window would find it even if it were gone from one of them.
QAction* entry(TessaloomWindow& window, const QString& place, const QString& name) {
    for (QAction* action : entriesOf(window, place))
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Clicks a toolbar's button as a user does; a menu entry is triggered.
void activate(TessaloomWindow& window, const QString& place, QAction* action) {
    // A menu title is no toolbar's object name, so the search gives null for it and the action is
    // triggered directly. For a toolbar the click goes through the widget made for the action,
    // which also shows that the button is there. A failed ASSERT_NE leaves this function only, and
    // the calling row goes on.
    if (auto* toolbar = window.findChild<QToolBar*>(place)) {
        auto* button = qobject_cast<QAbstractButton*>(toolbar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        action->trigger();
    }
}

class TessaloomWindowMenusTest : public WindowFixture {};

// Every entry of the menus and toolbars, found by its object name, shows its text and opens what it
// opens on a fresh project with unsaved work (the window answered by cancelling it).
TEST_F(TessaloomWindowMenusTest, EveryEntryOpensItsWindow) {
    // The toolbar rows repeat actions of the menu rows and expect the same window from them:
    // aboutAction, for example, is listed under "&Help" and under "toolsToolbar".
    const struct {
        const char* place;
        const char* name;
        const char* text;
        const char* windowClass;
        const char* windowTitle;
    } cases[] = {
        {"&File", "newProjectAction", "&New project", "QMessageBox", "New project"},
        {"&File", "openProjectAction", "&Open project...", "QFileDialog", "Load project"},
        {"&File", "saveProjectAction", "&Save project", "FileUtils::SaveCancelDialog", "Save project"},
        {"&File", "saveProjectAsAction", "Save project as...", "FileUtils::SaveCancelDialog", "Save project"},
        {"&File", "loadImagesAction", "Load images...", "QFileDialog", "Select images"},
        {"&File", "addImagesAction", "Add images...", "QFileDialog", "Select images"},
        {"&File", "loadInterlacedImageAction", "Load interlaced image...", "QFileDialog",
         "Load interlaced image"},
        {"&File", "depthPrecomputeAction", "Precompute depth maps", "QMessageBox", "Precompute depth maps"},
        {"&File", "depthExportAction", "Export depth maps...", "QMessageBox", "Export depth maps"},
        {"&File", "bokehPrecomputeAction", "Precompute bokeh", "QMessageBox", "Precompute bokeh"},
        {"&File", "bokehExportAction", "Export bokeh images...", "QMessageBox", "Export bokeh images"},
        {"&File", "quiltAction", "Export quilt...", "SimpleDialog", "Export quilt"},
        {"&File", "exitAction", "Exit", "QMessageBox", "Warning"},
        {"&Tools", "interlaceAction", "Interlace...", "QMessageBox", "Error"},
        {"&Tools", "simulateAction", "Simulate", "QMessageBox", "Error"},
        {"&Tools", "opticalPitchTestAction", "Optical pitch test...", "SimpleDialog", "Optical pitch test"},
        {"&Tools", "mechanicalPitchTestAction", "Mechanical pitch test...", "SimpleDialog",
         "Mechanical pitch test"},
        {"&Tools", "stereoBaseAction", "Stereo base...", "SimpleDialog", "Stereo base"},
        {"&Tools", "depthOfFieldAction", "Depth of field...", "SimpleDialog", "Lenticular depth of field"},
        {"&Tools", "optionsAction", "Options...", "SimpleDialog", "Options"},
        {"&Help", "aboutAction", "About", "SimpleDialog", "Tessaloom"},
        {"fileToolbar", "newProjectAction", "&New project", "QMessageBox", "New project"},
        {"fileToolbar", "openProjectAction", "&Open project...", "QFileDialog", "Load project"},
        {"fileToolbar", "saveProjectAction", "&Save project", "FileUtils::SaveCancelDialog", "Save project"},
        {"fileToolbar", "saveProjectAsAction", "Save project as...", "FileUtils::SaveCancelDialog",
         "Save project"},
        {"toolsToolbar", "opticalPitchTestAction", "Optical pitch test...", "SimpleDialog",
         "Optical pitch test"},
        {"toolsToolbar", "mechanicalPitchTestAction", "Mechanical pitch test...", "SimpleDialog",
         "Mechanical pitch test"},
        {"toolsToolbar", "optionsAction", "Options...", "SimpleDialog", "Options"},
        {"toolsToolbar", "aboutAction", "About", "SimpleDialog", "Tessaloom"},
    };
    TessaloomWindow window(QString{});
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.place << " / " << c.name);
        // The edit gives the project unsaved work, which the Exit row needs to be asked its
        // "Warning" question instead of closing the window.
        window.project()->print()->setWidth("4");
        QAction* action = entry(window, c.place, c.name);
        // Ends the whole test and not just the row, since the lines below dereference the action.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.text);
        EXPECT_TRUE(action->isEnabled());

        // The helper has to be ready before the entry is activated, because a modal window can
        // hold that call until it is answered. A new helper per row makes seen(0) the window of
        // this row.
        ModalHelper modal;
        modal.cancel();
        activate(window, c.place, action);
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).className, QString(c.windowClass));
        EXPECT_EQ(modal.seen(0).title, QString(c.windowTitle));
        // Matters most for exitAction, whose cancelled question must stop the close: the Tools,
        // Help and toolbar rows still need this window.
        EXPECT_TRUE(window.isVisible()) << "a cancelled entry leaves the window open";
    }
}
} // namespace
