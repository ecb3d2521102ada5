/*
 * Checks that asking about a path and opening it agree: irregular files are refused with the same
 * reason by both, while a regular file is accepted directly and through a link. A missing file is
 * refused only on opening.
 */
#include "viewdecoder/regularfile.h"

#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
TEST(RegularFileTest, OnlyRegularFilesOpenAndTheOthersSayWhatTheyAre) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].name);
        // A folder for each kind lets them all use the same file name.
        const QString folder = dir.filePath(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kinds[k].make(folder, "file"));
        EXPECT_EQ(RegularFile::problem(folder + "/file"), kinds[k].reason);
        QFile file;
        QString reason;
        EXPECT_FALSE(RegularFile::open(file, folder + "/file", reason));
        specialfiles::releaseReaders(folder + "/file");
        EXPECT_EQ(reason, kinds[k].reason);
        EXPECT_FALSE(file.isOpen());
    }

    QFile regular(dir.filePath("regular"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.write("bytes");
    regular.close();
    ASSERT_TRUE(specialfiles::makeLink(dir.filePath("regular"), dir.filePath("link")));
    // The link is judged by its target.
    for (const char* name : {"regular", "link"}) {
        SCOPED_TRACE(name);
        // An empty string means no objection.
        EXPECT_EQ(RegularFile::problem(dir.filePath(name)), QString());
        QFile file;
        QString reason;
        ASSERT_TRUE(RegularFile::open(file, dir.filePath(name), reason)) << reason.toStdString();
        EXPECT_EQ(file.readAll(), "bytes");
    }

    // A missing file has no kind to object to, so the system's error text comes from open.
    EXPECT_EQ(RegularFile::problem(dir.filePath("missing")), QString()) << "opening it tells why";
    QFile file;
    QString reason;
    EXPECT_FALSE(RegularFile::open(file, dir.filePath("missing"), reason));
    EXPECT_EQ(reason, "No such file or directory");
}
} // namespace
