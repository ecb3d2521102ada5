/*
 * Sorts a real temporary folder through ViewNameSortModel, placed over a QFileSystemModel, and
 * compares the names in row order. The source must have finished listing the folder before the
 * proxy is sorted and read.
 */
#include "common/gui/viewnamesortmodel.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList column(const QSortFilterProxyModel& model, const QModelIndex& root) {
    QStringList names;
    for (int row = 0; row < model.rowCount(root); ++row)
        names << model.index(row, 0, root).data().toString();
    return names;
}

} // namespace

// What a file dialog's header offers: names as views are listed, sizes, each way round.
TEST(ViewNameSortModelTest, FoldersFirstThenNamesOrTheChosenColumn) {
    QTemporaryDir folder(QDir::tempPath() + "/tessaloom-listing-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    // The contents matter by length alone: 3, 1, 2 and 4 bytes. A.png and a.png are two files only
    // on a case-sensitive file system.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"10.png", "abc"}, {"9.png", "a"}, {"A.png", "ab"}, {"a.png", "abcd"}};
    for (const auto& file : files) {
        QFile out(folder.filePath(file.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub10"));

    QFileSystemModel source;
    const QModelIndex sourceRoot = source.setRootPath(folder.path());
    // QFileSystemModel lists folders in a background thread, so this runs the event loop until the
    // four files and one folder are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.rowCount(sourceRoot) == 5; }));
    ViewNameSortModel listing;
    listing.setSourceModel(&source);
    const QModelIndex root = listing.mapFromSource(sourceRoot);

    // Column 0 is the name, compared by number, so 9 precedes 10; column 1 is the size. Descending
    // reverses the whole list, folder included.
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {0, Qt::AscendingOrder, {"sub10", "9.png", "10.png", "A.png", "a.png"}},
        {0, Qt::DescendingOrder, {"a.png", "A.png", "10.png", "9.png", "sub10"}},
        {1, Qt::AscendingOrder, {"sub10", "9.png", "A.png", "10.png", "a.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        listing.sort(c.column, c.order);
        EXPECT_EQ(column(listing, root), c.expected);
    }
}
