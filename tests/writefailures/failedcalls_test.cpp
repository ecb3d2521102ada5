// Every writer with each call of its save failing in turn, as databases test
// their files: before the rename the save fails with the cause, the previous
// file stays byte for byte and no temporary file is left; a folder that is not
// synced after the rename is reported while the new file stands. Each save is
// written unnamed, and again under a hidden name as where the file system
// refuses unnamed files.

#include "writejobs.h"

#include "interlacer/pngwriter.h"

#include "support/failingcalls.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>
#include <vector>

namespace {

using writejobs::Job;
using writejobs::Outcome;

// In this process through the library linked in, in the command line's through
// the environment it inherits.
class FailingCalls {
public:
    FailingCalls(const QString& folder, const char* call, bool unnamedRefused) {
        failing_calls_set(QFile::encodeName(folder).constData(), call, EIO, 0);
        qputenv("TESSALOOM_FAILING_FOLDER", QFile::encodeName(folder));
        qputenv("TESSALOOM_FAILING_CALL", call);
        if (unnamedRefused) {
            failing_calls_refuse_unnamed(QFile::encodeName(folder).constData());
            qputenv("TESSALOOM_UNNAMED_FILES", "refused");
        }
    }
    ~FailingCalls() {
        failing_calls_clear();
        qunsetenv("TESSALOOM_FAILING_FOLDER");
        qunsetenv("TESSALOOM_FAILING_CALL");
        qunsetenv("TESSALOOM_UNNAMED_FILES");
    }
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;
};

// A job, the call that fails, and whether unnamed files are refused.
using FailedCallCase = std::tuple<Job, const char*, bool>;

class FailedCallTest : public ::testing::TestWithParam<FailedCallCase> {};

TEST_P(FailedCallTest, FailsWithTheCause) {
    const auto& [job, call, unnamedRefused] = GetParam();
    QTemporaryDir folder, work;
    ASSERT_TRUE(folder.isValid() && work.isValid());
    QMap<QString, QByteArray> previous;
    for (const QString& name : job.outputs) {
        previous[name] = "earlier " + name.toUtf8();
        ASSERT_TRUE(writejobs::writeAll(folder.filePath(name), previous[name]));
    }

    Outcome outcome;
    {
        FailingCalls failing(folder.path(), call, unnamedRefused);
        outcome = job.run(folder.path(), work.path());
    }
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.state, Status::Failed);
    EXPECT_TRUE(outcome.message.contains("Input/output error")) << outcome.message.toStdString();
    if (!job.failurePrefix.isEmpty()) {
        EXPECT_TRUE(outcome.message.startsWith(job.failurePrefix)) << outcome.message.toStdString();
    }
    const bool afterTheRename = QString(call) == "foldersync";
    if (QString(job.name) == "CommandLine") {
        EXPECT_EQ(outcome.exitCode, 2);
        const QString message = QString("Cannot write the image file \"%1\": Input/output error")
                                    .arg(folder.filePath("print.png"));
        if (afterTheRename)
            EXPECT_TRUE(outcome.message.startsWith(message)) << outcome.message.toStdString();
        else
            EXPECT_EQ(outcome.message.toStdString(), message.toStdString());
    }
    for (const QString& name : job.outputs) {
        if (afterTheRename)
            EXPECT_NE(writejobs::readAll(folder.filePath(name)), previous[name]) << "the new file stands";
        else
            EXPECT_EQ(writejobs::readAll(folder.filePath(name)), previous[name]) << name.toStdString();
    }
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (afterTheRename)
        EXPECT_EQ(left.filter(QRegularExpression("^\\..+\\.tessaloom-[A-Za-z0-9]{6}$")), QStringList())
            << "no temporary file";
    else
        EXPECT_EQ(left, QStringList(previous.keys())) << "no temporary file stays";
}

std::string caseName(const ::testing::TestParamInfo<FailedCallCase>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param) +
           (std::get<2>(info.param) ? "_Named" : "");
}

// Only an unnamed file is linked to a name.
std::vector<FailedCallCase> failedCallCases() {
    std::vector<FailedCallCase> cases;
    for (const bool unnamedRefused : {false, true}) {
        for (const Job& job : writejobs::all()) {
            for (const char* call : {"open", "write", "sync", "link", "close", "rename", "foldersync"}) {
                if (!(unnamedRefused && QString(call) == "link"))
                    cases.emplace_back(job, call, unnamedRefused);
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedCallTest, ::testing::ValuesIn(failedCallCases()), caseName);

} // namespace

namespace {

// A poster-sized file is synced in the background while it is encoded; the
// kernel reports a failed write-back to one sync only, here that one.
TEST(FailedCallPosterTest, AnErrorOnlyTheBackgroundSyncSawFailsThePrint) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("poster.png");
    ASSERT_TRUE(writejobs::writeAll(path, "the poster from yesterday"));
    // 42 MB of noise, far past the first background sync.
    const unsigned int width = 4000, height = 3500;
    PngWriter writer(width, height);
    writer.setCompressionLevel(1);
    const PngWriter::RowSource noise = [](unsigned int first, unsigned int count, std::uint8_t* rgb) {
        std::uint32_t state = first * 2654435761u + 1;
        for (std::size_t i = 0; i < std::size_t(count) * width * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            rgb[i] = std::uint8_t(state >> 24);
        }
        return true;
    };
    failing_calls_set(QFile::encodeName(folder.path()).constData(), "sync", EIO, 1);
    const bool written = writer.write(path, noise, nullptr);
    const int failed = failing_calls_failed();
    failing_calls_clear();
    EXPECT_FALSE(written);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(writer.errorString(),
              QString("Cannot write the image file \"%1\": Input/output error").arg(path));
    EXPECT_EQ(writejobs::readAll(path), "the poster from yesterday");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"poster.png"});
}

} // namespace
