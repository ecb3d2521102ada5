// Every writer on a full disk: it fails with its message and state, the
// previous file of the same name stays byte for byte and no temporary file is
// left.

#include "smallfilesystem.h"
#include "writejobs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using writejobs::Job;
using writejobs::Outcome;

// A job, and how much room is left: none, or less than the output needs, so
// that the write starts and breaks off.
using DiskFullCase = std::tuple<Job, qint64>;

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFullTest, FailsAndKeepsThePreviousFile) {
    const auto& [job, room] = GetParam();
    SmallFileSystem disk;
    if (const QString reason = disk.mount(4); !reason.isEmpty())
        GTEST_SKIP() << "no small file system to fill: " << reason.toStdString();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    QMap<QString, QByteArray> previous;
    for (const QString& name : job.outputs) {
        previous[name] = "earlier " + name.toUtf8() + " " + QByteArray(3000, char('a' + previous.size()));
        ASSERT_TRUE(writejobs::writeAll(disk.filePath(name), previous[name]));
    }
    ASSERT_TRUE(disk.fill(room));

    const Outcome outcome = job.run(disk.path(), work.path());
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.state, Status::Failed);
    if (!job.failurePrefix.isEmpty()) {
        EXPECT_TRUE(outcome.message.startsWith(job.failurePrefix)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains("No space left on device")) << outcome.message.toStdString();
    }
    if (QString(job.name) == "CommandLine") {
        EXPECT_EQ(outcome.exitCode, 2);
    }
    for (const QString& name : job.outputs)
        EXPECT_EQ(writejobs::readAll(disk.filePath(name)), previous[name]) << name.toStdString();
    EXPECT_EQ(disk.entries(), QStringList(previous.keys())) << "no temporary or partial file stays";
}

std::string caseName(const ::testing::TestParamInfo<DiskFullCase>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == 0 ? "_NoRoom" : "_LittleRoom");
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskFullTest,
                         ::testing::Combine(::testing::ValuesIn(writejobs::all()),
                                            ::testing::Values(qint64(0), qint64(4096))),
                         caseName);

} // namespace
