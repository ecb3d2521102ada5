/*
 * Checks two mediators by driving real Qt objects and comparing the states and signals that
 * result. The first part runs a table of short step scripts against four checkable actions and
 * records what each one emits. The second part links a model, a strip view and a depth tool in a
 * bench, then checks that picks made in the strip arrive in the tool as row numbers, also after
 * rows are moved, removed or replaced. Repaints are counted through an event filter on the host
 * widget.
 */
#include "support/qtprinters.h"
#include "tessaloom/gui/dialogs/dialogsfixture.h"
#include "tessaloom/gui/views/generationfixtures.h"
#include "tessaloom/gui/views/viewfixtures.h"

#include "tessaloom/gui/overlays/anaglyphlistdepthtoolmediator.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/overlays/toolactionmediator.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

// One script for the four actions. Position i in start, end and toggled stands for action i, and a
// 'T' means checked.
struct ToggleCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Checked states before the steps: original view, bandings, depth, refocus.
    const char* start;
    // Steps: "t2" triggers the third action, "c1+" / "c1-" checks or unchecks the second in code.
    QStringList steps;
    // Compared as a whole string, so it needs exactly four characters.
    const char* end;
    // What each action's toggled signal carried during the steps, as "+" and "-".
    std::array<const char*, 4> toggled;
};

class ToolActionMediatorTest : public testing::TestWithParam<ToggleCase> {};

// For BandingsThenDepth, t1 checks action 1 and action 0 goes off, then t2 checks action 2 and
// action 1 goes off. That leaves FFTF, with "-", "+-", "+" and "" recorded.
TEST_P(ToolActionMediatorTest, KeepsOneViewToggleOnAfterEveryTrigger) {
    const ToggleCase& c = GetParam();
    std::array<QAction, 4> actions;
    for (int i = 0; i < 4; ++i) {
        actions[i].setCheckable(true);
        // The start states are set before the mediator exists and before the recorders connect, so
        // several actions can start checked and none of this shows in the results.
        actions[i].setChecked(c.start[i] == 'T');
    }
    // Declared after the actions, so it is destroyed before them.
    QObject owner;
    new ToolActionMediator(&actions[0], &actions[1], &actions[2], &actions[3], &owner);
    std::array<QString, 4> toggled;
    std::array<int, 4> triggered{};
    for (int i = 0; i < 4; ++i) {
        // Appending keeps the order of changes: "-+" is an action that went off and came back on
        // within one step, which a look at the final state would miss.
        QObject::connect(&actions[i], &QAction::toggled,
                         [&toggled, i](bool on) { toggled[i] += on ? '+' : '-'; });
        QObject::connect(&actions[i], &QAction::triggered, [&triggered, i] { ++triggered[i]; });
    }
    std::array<int, 4> triggers{};
    for (const QString& step : c.steps) {
        // The character after the letter is the action's index: "c1+" gives 1.
        const int i = step.mid(1, 1).toInt();
        if (step.startsWith('t')) {
            actions[i].trigger();
            ++triggers[i];
        } else {
            // QAction emits toggled here only if the state changes, and does not emit triggered,
            // so this path imitates a change made by the program, not by the user.
            actions[i].setChecked(step.endsWith('+'));
        }
    }
    QString end;
    for (const QAction& action : actions)
        end += action.isChecked() ? 'T' : 'F';
    EXPECT_EQ(end, c.end);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(toggled[i], c.toggled[i]) << i;
        // The mediator only sets checked states; it triggers nothing itself.
        EXPECT_EQ(triggered[i], triggers[i]) << i;
    }
}

// The cases differ in whether a trigger ends with its action on, with nothing on, or with another
// still on. In OffWhileAnotherStaysOnChangesNothing, c2+ gives TFTF and t2 then unchecks action 2.
// Action 0 is still on, so nothing has to be restored.
INSTANTIATE_TEST_SUITE_P(
    ViewToggles, ToolActionMediatorTest,
    testing::Values(
        ToggleCase{"BandingsThenDepth", "TFFF", {"t1", "t2"}, "FFTF", {"-", "+-", "+", ""}},
        ToggleCase{"RefocusReplacesBandings", "FTFF", {"t3"}, "FFFT", {"", "-", "", "+"}},
        ToggleCase{"LastBandingsOffBringsTheOriginalBack", "FTFF", {"t1"}, "TFFF", {"+", "-", "", ""}},
        ToggleCase{"LastDepthOffBringsTheOriginalBack", "FFTF", {"t2"}, "TFFF", {"+", "", "-", ""}},
        ToggleCase{"LastRefocusOffBringsTheOriginalBack", "FFFT", {"t3"}, "TFFF", {"+", "", "", "-"}},
        ToggleCase{"TheLoneOriginalGoesOffThenOn", "TFFF", {"t0"}, "TFFF", {"-+", "", "", ""}},
        ToggleCase{"CheckingInCodeLeavesTheOthers", "TFFF", {"c2+", "c3+"}, "TFTT", {"", "", "+", "+"}},
        ToggleCase{"OffWhileAnotherStaysOnChangesNothing", "TFFF", {"c2+", "t2"}, "TFFF", {"", "", "+-", ""}},
        ToggleCase{"OnClearsEveryOtherOne", "TTTF", {"t3"}, "FFFT", {"-", "-", "-", "+"}},
        ToggleCase{"NothingOnAndNothingTriggered", "FFFF", {"c1+", "c1-"}, "FFFF", {"", "+-", "", ""}},
        ToggleCase{"TheOriginalTriggeredOn", "FFTF", {"t0"}, "TFFF", {"+", "", "-", ""}}),
    [](const testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

// Counts a widget's paint events.
struct PaintCounter final : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Lets the event go on to the widget, which still paints as usual.
        return false;
    }
    int paints = 0;
};

// Wires the mediator between a loaded model, a strip and a tool on a visible host. The strip is
// not yet bound to the model, so a test decides when the first picks happen.
struct AnaglyphBench {
    explicit AnaglyphBench(const QString& letters = "ABCD")
        : files(viewfixtures::views(letters)) {
        model.setImagesGeneratorFactory(std::make_unique<generationfixtures::InertFactory>());
        model.setModel(files, {});
        host.resize(200, 100);
        host.addPlugin(tool);
        host.show();
        // Paint events need an exposed window. Waiting here also keeps the first paint out of
        // later counts.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Row 0 is a real pick, so the tool starts at -1: a later 0 must then have been forwarded.
        tool->setLeftIndex(-1);
        tool->setRightIndex(-1);
    }

    // First member, so it is constructed before the others and outlives them.
    TemporarySettings settings;
    std::shared_ptr<FilesData> files;
    ImageListViewModel model;
    AnaglyphListView view;
    ImageWidget host;
    DepthToolPlugin* tool = new DepthToolPlugin;
    // Must stay below model, view and tool: members are initialised in order of declaration, and
    // this initialiser reads the tool pointer.
    AnaglyphListDepthToolMediator mediator{&model, &view, tool};
};

} // namespace

TEST(AnaglyphListDepthToolMediatorTest, ForwardsTheStripsValidPicksAsRows) {
    AnaglyphBench bench;
    // Binding the strip picks the first row for both eyes.
    bench.view.setModel(&bench.model);
    EXPECT_EQ(bench.tool->leftIndex(), 0);
    EXPECT_EQ(bench.tool->rightIndex(), 0);
    bench.view.setRightIndex(bench.model.index(3, 0));
    bench.view.setLeftIndex(bench.model.index(1, 0));
    EXPECT_EQ(bench.tool->leftIndex(), 1);
    EXPECT_EQ(bench.tool->rightIndex(), 3);
    // Disabled views keep their rows: the tool takes rows as camera rows.
    bench.files->item(2)->setEnabled(false);
    // Row 2 is still forwarded as 2. Counting enabled views alone would not give the same
    // numbering.
    bench.view.setLeftIndex(bench.model.index(2, 0));
    EXPECT_EQ(bench.tool->leftIndex(), 2);

    // Calls the slots directly with invalid indexes. The tool keeps rows 2 and 3 and is not reset.
    bench.mediator.itemLeftSelectionChanged(QModelIndex());
    bench.mediator.itemRightSelectionChanged(QModelIndex());
    EXPECT_EQ(bench.tool->leftIndex(), 2);
    EXPECT_EQ(bench.tool->rightIndex(), 3);
}

TEST(AnaglyphListDepthToolMediatorTest, RepaintsTheToolOnlyWhenAViewIsSwitched) {
    AnaglyphBench bench;
    PaintCounter counter(&bench.host);
    // The counter is read right after the change, with no event processing between, so a repaint
    // that is merely scheduled for later counts as 0.
    const auto repaintsAfter = [&](auto change) {
        const int before = counter.paints;
        change();
        return counter.paints - before;
    };
    EXPECT_EQ(repaintsAfter([&] { bench.files->item(1)->setEnabled(false); }), 1);
    EXPECT_EQ(repaintsAfter([&] { bench.files->item(1)->setEnabled(true); }), 1);
    EXPECT_EQ(repaintsAfter([&] { bench.files->item(1)->setThumbnail("thumbnail"); }), 0);
    EXPECT_EQ(repaintsAfter([&] { bench.files->item(1)->setImage("preview"); }), 0);
    EXPECT_EQ(repaintsAfter([&] { bench.files->item(1)->setDepthImage("depth"); }), 0);
    const QModelIndex row = bench.model.index(2, 0);
    EXPECT_EQ(repaintsAfter([&] { emit bench.model.dataChanged(row, row, {FileData::ThumbnailRole, 259}); }),
              1);
    // The first index decides: with an invalid second index the tool still repaints, with an
    // invalid first one it does not.
    EXPECT_EQ(repaintsAfter([&] { emit bench.model.dataChanged(row, QModelIndex(), {259}); }), 1);
    EXPECT_EQ(repaintsAfter([&] { emit bench.model.dataChanged(QModelIndex(), row, {259}); }), 0);
    // An empty role list, Qt's way to say that all roles may have changed, causes no repaint.
    EXPECT_EQ(repaintsAfter([&] { emit bench.model.dataChanged(row, row, {}); }), 0);
}

// Whatever edit moves the strip's picks, the tool projects from the rows the strip shows as picked.
TEST(AnaglyphListDepthToolMediatorTest, TheToolFollowsThePicksThroughEverySequenceEdit) {
    using Edit = std::function<void(ImageListViewModel&, FilesData&)>;
    // Captures the row by value, because the returned edit runs after this call has ended.
    const auto removeRow = [](int row) {
        return Edit([row](ImageListViewModel& m, FilesData&) { m.removeRows({row}); });
    };
    // Rows are those of a five-view list. Removing row 1 with picks 1 and 3 leaves the left pick
    // at 1, now on the following view, and shifts the right one to 2. Reversing maps row r to 4 -
    // r, so 1 and 3 become 3 and 1.
    const struct {
        const char* name;
        int left;
        int right;
        Edit edit;
        int leftAfter;
        int rightAfter;
    } cases[] = {
        {"remove the first of five, picked with the last", 0, 4, removeRow(0), 0, 3},
        {"remove before the picks", 1, 3, removeRow(0), 0, 2},
        {"remove between the picks", 1, 3, removeRow(2), 1, 2},
        {"remove the left pick", 1, 3, removeRow(1), 1, 2},
        {"remove the right pick, the last row", 1, 4, removeRow(4), 1, 3},
        {"remove after the picks", 1, 3, removeRow(4), 1, 3},
        {"move the right pick to the front", 1, 3,
         [](ImageListViewModel& m, FilesData&) { m.moveRowsBefore({3}, 0); }, 2, 0},
        {"reverse", 1, 3, [](ImageListViewModel& m, FilesData&) { m.reverse(); }, 3, 1},
        {"insert in front", 1, 3,
         [](ImageListViewModel& m, FilesData&) { m.insertItem(0, viewfixtures::view("X")); }, 2, 4},
        {"the list inserts in front", 1, 3,
         [](ImageListViewModel&, FilesData& f) { f.insert(0, viewfixtures::view("X")); }, 2, 4},
        {"clear and load again", 1, 3,
         [](ImageListViewModel&, FilesData& f) {
             // Two views remain, so the old right row 3 would be out of range. Both picks are
             // expected back at row 0.
             f.clear();
             f.append(viewfixtures::view("X"));
             f.append(viewfixtures::view("Y"));
         },
         0, 0},
        {"another list", 1, 3,
         [](ImageListViewModel& m, FilesData&) { m.setModel(viewfixtures::views("XYZ"), {}); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnaglyphBench bench("ABCDE");
        // Binding comes before the picks, since it sets both eyes to the first row and would
        // overwrite them.
        bench.view.setModel(&bench.model);
        bench.view.setLeftIndex(bench.model.index(c.left, 0));
        bench.view.setRightIndex(bench.model.index(c.right, 0));
        c.edit(bench.model, *bench.files);
        // Strip and tool are checked separately, so a failure tells whether the strip moved its
        // pick wrongly or the tool was left behind.
        EXPECT_EQ(bench.view.leftIndex().row(), c.leftAfter) << "the strip's left pick";
        EXPECT_EQ(bench.view.rightIndex().row(), c.rightAfter) << "the strip's right pick";
        EXPECT_EQ(bench.tool->leftIndex(), c.leftAfter) << "the tool's left camera row";
        EXPECT_EQ(bench.tool->rightIndex(), c.rightAfter) << "the tool's right camera row";
    }
}
