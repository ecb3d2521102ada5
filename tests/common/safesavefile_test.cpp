#include "common/safesavefile.h"

#include "support/failingcalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

mode_t modeOf(const QString& path) {
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class SafeSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        put(target(), previous);
    }
    void TearDown() override { failing_calls_clear(); }

    QString target() const { return dir.filePath("print.png"); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Opens, writes, commits; the first step that fails ends it.
    bool save(SafeSaveFile& file, const QByteArray& bytes = "the new print") {
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

    QTemporaryDir dir;
    const QByteArray previous = "the previous print";
};

struct FailedCall {
    const char* call;
    int error;
    QString cause;
};

TEST_F(SafeSaveFileTest, ACallThatFailsBeforeTheRenameKeepsThePreviousFileAndSaysWhy) {
    const FailedCall cases[] = {
        {"open", EACCES, "Permission denied"},          {"write", ENOSPC, "No space left on device"},
        {"write", EIO, "Input/output error"},           {"sync", EIO, "Input/output error"},
        {"sync", ENOSPC, "No space left on device"},    {"close", EIO, "Input/output error"},
        {"rename", EXDEV, "Invalid cross-device link"},
    };
    for (const FailedCall& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.cause.toStdString());
        failing_calls_set(dir.path().toLocal8Bit().constData(), c.call, c.error, 0);
        SafeSaveFile file(target());
        EXPECT_FALSE(save(file));
        EXPECT_GE(failing_calls_failed(), 1);
        EXPECT_EQ(file.errorString(), c.cause);
        EXPECT_FALSE(file.targetReplaced());
        EXPECT_FALSE(file.wasCancelled());
        EXPECT_EQ(bytesOf(target()), previous);
        EXPECT_EQ(entries(), QStringList{"print.png"}) << "no temporary file stays";
        failing_calls_clear();
    }
}

TEST_F(SafeSaveFileTest, AFolderThatIsNotSyncedIsReportedWhileTheNewFileStands) {
    failing_calls_set(dir.path().toLocal8Bit().constData(), "foldersync", EIO, 0);
    SafeSaveFile file(target());
    EXPECT_FALSE(save(file));
    EXPECT_EQ(failing_calls_failed(), 1);
    EXPECT_TRUE(file.targetReplaced());
    EXPECT_TRUE(file.errorString().startsWith("Input/output error")) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target()), "the new print");
    EXPECT_EQ(entries(), QStringList{"print.png"});
}

TEST_F(SafeSaveFileTest, AnErrorOnlyTheBackgroundSyncSawStillFailsTheSave) {
    // The kernel reports a failed write-back to one sync only: here the background one.
    failing_calls_set(dir.path().toLocal8Bit().constData(), "sync", EIO, 1);
    SafeSaveFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("the first half"), 14);
    file.syncInBackground();
    ASSERT_EQ(file.write(", the second"), 12);
    file.syncInBackground(); // the first may still run, or have failed: its error is kept
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(failing_calls_failed(), 1);
    EXPECT_EQ(file.errorString(), "Input/output error");
    EXPECT_EQ(bytesOf(target()), previous);
    EXPECT_EQ(entries(), QStringList{"print.png"});
}

TEST_F(SafeSaveFileTest, ACancelUpToTheRenameKeepsThePreviousFile) {
    for (const int cancelAt : {1, 2}) { // at the start of the commit, after the sync
        SCOPED_TRACE(cancelAt);
        int checks = 0;
        SafeSaveFile file(target());
        file.setCancelCheck([&] { return ++checks == cancelAt; });
        EXPECT_FALSE(save(file));
        EXPECT_TRUE(file.wasCancelled());
        EXPECT_EQ(bytesOf(target()), previous);
        EXPECT_EQ(entries(), QStringList{"print.png"});
    }
}

TEST_F(SafeSaveFileTest, ACommittedFileReplacesTheTargetWithItsPermissionsOrMakesANewOne) {
    ASSERT_TRUE(QFile::setPermissions(target(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    SafeSaveFile file(target());
    ASSERT_TRUE(save(file)) << file.errorString().toStdString();
    EXPECT_TRUE(file.targetReplaced());
    EXPECT_EQ(bytesOf(target()), "the new print");
    EXPECT_EQ(modeOf(target()), 0640u);

    const mode_t mask = ::umask(022);
    SafeSaveFile fresh(dir.filePath("new.png"));
    EXPECT_TRUE(save(fresh));
    ::umask(mask);
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("new.png")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(entries(), (QStringList{"new.png", "print.png"}));
}

TEST_F(SafeSaveFileTest, ALinkKeepsPointingAtTheFileItNames) {
    const QString link = dir.filePath("link.png");
    ASSERT_TRUE(QFile::link(target(), link));
    SafeSaveFile file(link);
    ASSERT_TRUE(save(file));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target()), "the new print");
}

TEST_F(SafeSaveFileTest, AFileDroppedOrClosedUncommittedLeavesNothing) {
    {
        SafeSaveFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
        EXPECT_EQ(entries().size(), 2);
    }
    SafeSaveFile closed(target());
    ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
    closed.write("half");
    closed.close();
    EXPECT_FALSE(closed.commit());
    EXPECT_EQ(bytesOf(target()), previous);
    EXPECT_EQ(entries(), QStringList{"print.png"});

    SafeSaveFile folder(dir.path());
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_EQ(folder.errorString(), "Is a directory");
}

} // namespace
