/*
 * Checks how a list model of views edits, moves, removes, reverses and reports its rows. Most
 * tests build a Bound from a string with one letter per view, act on the model, then read the
 * letters back from the underlying list, so the string shows order and enabled state together.
 * Signal spies check that what the model announced agrees with what happened to the list. The
 * spies are created after the model is bound, so the binding itself is not counted.
 */
#include "viewfixtures.h"

#include "tessaloom/gui/views/imagelistviewmodel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace viewfixtures;

namespace {

// A model over the given views, checked by Qt's model tester throughout.
struct Bound {
    explicit Bound(const QString& letters)
        : files(views(letters)) {
        model.setModel(files, {});
    }
    QString letters() const { return lettersOf(*files); }

    std::shared_ptr<FilesData> files;
    ImageListViewModel model;
    // Declared after the model because it takes its address. It is attached before the constructor
    // body runs, so the setModel call there is checked too, and a broken model contract aborts the
    // run.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// One letter per file: upper case is enabled, lower case disabled. Both strings must have the same
// length, because the flips are counted position by position.
struct EditCase {
    const char* before;
    std::function<void(ImageListViewModel&)> edit;
    const char* after;
};

} // namespace

TEST(ImageListViewModelTest, EnabledFlagEdits) {
    // Odd and even count the enabled files, not the rows. In "ABcDE" the enabled ones are A, B, D,
    // E, so odd disables A and D although D stands in row 3, and c is skipped.
    const auto odd = [](ImageListViewModel& m) { m.disableOddImages(); };
    const auto even = [](ImageListViewModel& m) { m.disableEvenImages(); };
    // Growth starts from the middle of the list. "abcd" has nothing enabled there, so the two
    // middle files are switched on; "abCde" gains one file on each side of C. In "AbcdeF" the
    // enabled ends do not count as the middle run, so C and D are enabled.
    const auto extend = [](ImageListViewModel& m) { m.extend(); };
    // Trimming disables the outermost enabled file at each end. With one enabled file left both
    // ends are the same file, so "abCde" becomes "abcde".
    const auto trim = [](ImageListViewModel& m) { m.trim(); };
    const auto enable = [](ImageListViewModel& m) { m.enableAll(true); };
    const auto disable = [](ImageListViewModel& m) { m.enableAll(false); };
    const EditCase cases[] = {
        {"ABcDE", odd, "aBcdE"},  {"ABcDE", even, "AbcDe"},     {"abCde", extend, "aBCDe"},
        {"abcd", extend, "aBCd"}, {"AbcdeF", extend, "AbCDeF"}, {"ABCDE", extend, "ABCDE"},
        {"ABCDE", trim, "aBCDe"}, {"aBCDe", trim, "abCde"},     {"abCde", trim, "abcde"},
        {"abcde", trim, "abcde"}, {"Abcdef", trim, "abcdef"},   {"", extend, ""},
        {"", trim, ""},           {"aBc", enable, "ABC"},       {"aBc", disable, "abc"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        Bound bound(c.before);
        QSignalSpy changed(&bound.model, &QAbstractItemModel::dataChanged);
        c.edit(bound.model);
        EXPECT_EQ(bound.letters(), c.after);
        int flips = 0;
        // "ABcDE" to "aBcdE" differs at positions 0 and 3, so two signals are expected. A case
        // that changes nothing, such as trimming "abcde", must stay silent.
        for (qsizetype i = 0; i < QString(c.before).size(); ++i)
            flips += QString(c.before).at(i) != QString(c.after).at(i);
        // One single-row change with the enabled role per file that flipped.
        ASSERT_EQ(changed.count(), flips);
        for (const QList<QVariant>& arguments : changed) {
            EXPECT_EQ(arguments.at(0).toModelIndex(), arguments.at(1).toModelIndex());
            EXPECT_EQ(arguments.at(2).value<QList<int>>(), QList<int>{FileData::EnabledRole});
        }
    }
}

// The target is a row of the list as it was before the move, and 6, the size, means the end. For
// rows {4, 1} and target 3, B and E land before D in list order, not in the order given: ACBEDF. A
// row that already stands in its place, as in {0} before 1, gives no move signal, while the
// adjacent rows {1, 2, 3} are still moved one by one.
TEST(ImageListViewModelTest, MovesBeforeATargetRow) {
    struct Case {
        QList<int> rows;
        int target;
        const char* after;
        int qtMoves;
    };
    const Case cases[] = {
        {{4, 1}, 3, "ACBEDF", 2},    {{0}, 1, "ABCDEF", 0}, {{2}, 2, "ABCDEF", 0},
        {{0, 2}, 6, "BDEFAC", 2},    {{5}, 0, "FABCDE", 1}, {{}, 3, "ABCDEF", 0},
        {{1, 2, 3}, 0, "BCDAEF", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Bound bound("ABCDEF");
        QSignalSpy moved(&bound.model, &QAbstractItemModel::rowsMoved);
        bound.model.moveRowsBefore(c.rows, c.target);
        EXPECT_EQ(bound.letters(), c.after);
        EXPECT_EQ(moved.count(), c.qtMoves);
    }
}

TEST(ImageListViewModelTest, SelectionAndCurrentFollowMovedViews) {
    Bound bound("ABCDEF");
    QItemSelectionModel selection(&bound.model);
    selection.setCurrentIndex(bound.model.index(4, 0), QItemSelectionModel::ClearAndSelect);
    selection.select(bound.model.index(1, 0), QItemSelectionModel::Select);
    // E goes from row 4 to 3 and B from row 1 to 2, so an index that kept its old row number would
    // point at another view.
    bound.model.moveRowsBefore({4, 1}, 3);
    ASSERT_EQ(bound.letters(), "ACBEDF");
    EXPECT_EQ(bound.model.itemFromIndex(selection.currentIndex())->fileName(), "E");
    QStringList selected;
    for (const QModelIndex& index : selection.selectedIndexes())
        selected.append(bound.model.itemFromIndex(index)->fileName());
    // The selection gives no promise about the order of its indexes, so the names are sorted
    // before the comparison.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"B", "E"}));
}

// Ranges are announced from the highest row down, so that removing one does not shift the rows
// still to go: {1, 3} gives (3, 3) and then (1, 1). Adjacent rows join into one range whatever
// their order, so {3, 1, 2} gives (1, 3).
TEST(ImageListViewModelTest, RemovalsAreGroupedWhereTheRowsAllow) {
    struct Case {
        QList<int> rows;
        QList<std::pair<int, int>> announced;
        const char* after;
    };
    const Case cases[] = {
        {{1, 3}, {{3, 3}, {1, 1}}, "ACE"},
        {{3, 1, 2}, {{1, 3}}, "AE"},
        {{4, 0, 2, 1, 3}, {{0, 4}}, ""},
        {{}, {}, "ABCDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Bound bound("ABCDE");
        QSignalSpy removing(&bound.model, &QAbstractItemModel::rowsAboutToBeRemoved);
        bound.model.removeRows(c.rows);
        EXPECT_EQ(bound.letters(), c.after);
        QList<std::pair<int, int>> announced;
        // Argument 0 is the parent index; 1 and 2 are the first and last row, both inclusive.
        for (const QList<QVariant>& arguments : removing)
            announced.append({arguments.at(1).toInt(), arguments.at(2).toInt()});
        EXPECT_EQ(announced, c.announced);
    }
    Bound bound("ABCDE");
    EXPECT_TRUE(bound.model.removeRows(1, 0, QModelIndex()));
    EXPECT_EQ(bound.letters(), "ABCDE");
    EXPECT_TRUE(bound.model.removeRows(1, 2, QModelIndex()));
    EXPECT_EQ(bound.letters(), "ADE");
}

// Rows the list does not hold are refused before they reach it.
TEST(ImageListViewModelTest, RemovalsOutsideTheListAreRefused) {
    const struct {
        int row;
        int count;
        bool removed;
        const char* after;
    } cases[] = {
        {4, 0, true, "ABCD"},  {5, 0, false, "ABCD"}, {1, -1, false, "ABCD"}, {-1, 1, false, "ABCD"},
        {4, 1, false, "ABCD"}, {3, 2, false, "ABCD"}, {2, 9, false, "ABCD"},  {1, 2, true, "AD"},
        {3, 1, true, "ABC"},   {0, 4, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " + " + std::to_string(c.count));
        Bound bound("ABCD");
        EXPECT_EQ(bound.model.removeRows(c.row, c.count), c.removed);
        EXPECT_EQ(bound.letters(), c.after);
    }
    // The list form drops the rows the list does not hold.
    Bound bound("ABCD");
    bound.model.removeRows(QList<int>{7, 1, -2, 4});
    EXPECT_EQ(bound.letters(), "ACD");
    // Three rows are left, so row 3 is now just past the end.
    bound.model.removeRows(QList<int>{3});
    EXPECT_EQ(bound.letters(), "ACD");
}

// In ten rows, row r becomes 9 - r. The selected rows 2 to 5 turn into 7 to 4, and the current row
// 2 turns into 7.
TEST(ImageListViewModelTest, ReverseKeepsSelectionsOnTheirViews) {
    Bound bound("ABCDEFGHIJ");
    QItemSelectionModel selection(&bound.model);
    selection.select(QItemSelection(bound.model.index(2, 0), bound.model.index(5, 0)),
                     QItemSelectionModel::Select);
    selection.setCurrentIndex(bound.model.index(2, 0), QItemSelectionModel::NoUpdate);
    bound.model.reverse();
    EXPECT_EQ(bound.letters(), "JIHGFEDCBA");
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes())
        rows.append(index.row());
    std::ranges::sort(rows);
    EXPECT_EQ(rows, (QList<int>{4, 5, 6, 7}));
    EXPECT_EQ(selection.currentIndex().row(), 7);
}

// Changes made directly on the list must reach the views just as those made through the model do.
// The spies keep counting through the whole test, so later counts include the earlier signals.
TEST(ImageListViewModelTest, RelaysTheListsOwnChangesAndInsertsItems) {
    Bound bound("ABC");
    QSignalSpy inserted(&bound.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&bound.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&bound.model, &QAbstractItemModel::dataChanged);
    bound.files->append(view("D"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);

    bound.model.insertItem(1, view("X"));
    EXPECT_EQ(bound.letters(), "AXBCD");
    // One more than before: an insertion through the model is announced once, not once by the
    // model and again by the list.
    EXPECT_EQ(inserted.count(), 2);

    bound.files->item(2)->setThumbnail("bytes");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{FileData::ThumbnailRole});

    bound.model.clear();
    EXPECT_EQ(bound.model.rowCount(), 0);
    EXPECT_EQ(removed.count(), 1);

    // A replaced list no longer reaches the model.
    Bound other("AB");
    auto old = bound.files;
    // The old list is still held by a local pointer, so it can change after the switch. The two
    // rows counted below are A and B of the new list.
    bound.model.setModel(other.files, {0});
    old->append(view("Z"));
    EXPECT_EQ(bound.model.rowCount(), 2);
}

TEST(ImageListViewModelTest, DataFlagsAndItems) {
    Bound bound("Ab");
    const QModelIndex first = bound.model.index(0, 0);
    EXPECT_EQ(bound.model.data(first, Qt::DisplayRole).toString(), "A");
    // No tip is given for an ordinary view until tips are switched on.
    EXPECT_FALSE(bound.model.data(first, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(bound.model.data(first, FileData::ThumbnailRole).isValid());
    bound.model.setToolTipEnabled(true);
    EXPECT_EQ(bound.model.data(first, Qt::ToolTipRole).toString(), "A");
    EXPECT_TRUE(bound.model.flags(first).testFlag(Qt::ItemIsDragEnabled));
    // An item can be dragged but not dropped on. The root index accepts drops, so a drop lands
    // between items.
    EXPECT_FALSE(bound.model.flags(first).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_TRUE(bound.model.flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_FALSE(bound.model.setData(first, "B"));
    EXPECT_FALSE(bound.model.insertRows(0, 1));
    EXPECT_EQ(bound.model.thumbSize(), 80);
    EXPECT_EQ(bound.model.imageSize(), 2000);

    EXPECT_EQ(bound.model.itemFromIndex(first), bound.files->item(0));
    // An invalid index still gives an item, a new empty one each time, which the growing ids show.
    const auto empty = bound.model.itemFromIndex(QModelIndex());
    const auto next = bound.model.itemFromIndex(QModelIndex());
    EXPECT_TRUE(empty->fileName().isEmpty());
    EXPECT_GT(next->id(), empty->id());
}

// The start is the middle visible row, the upper one of the two for an even number: 4 for rows 2
// to 5. From there the order takes one row below and one above in turn, and when one side runs out
// the rest follow from the other. A visible row outside the list is brought to the nearest end, so
// 7 of five rows starts at 4.
TEST(ImageListViewModelTest, PriorityOrderWorksOutwardsFromTheVisibleMiddle) {
    struct Case {
        int count;
        QList<int> visible;
        QList<int> order;
    };
    const Case cases[] = {
        {10, {2, 3, 4, 5}, {4, 3, 5, 2, 6, 1, 7, 0, 8, 9}},
        {5, {}, {0, 1, 2, 3, 4}},
        {0, {3}, {}},
        {5, {7}, {4, 3, 2, 1, 0}},
        {5, {-2}, {0, 1, 2, 3, 4}},
        {6, {1, 2, 3, 4}, {3, 2, 4, 1, 5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageListViewModel::calculatePriorityOrder(c.count, c.visible), c.order);
}
