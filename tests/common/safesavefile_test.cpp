#include "common/safesavefile.h"

#include "support/failingcalls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <thread>

#include <signal.h>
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

// The name a save of print.png is written under where the folder holds no unnamed files.
const QRegularExpression HiddenTemporary(QStringLiteral("^\\.print\\.png\\.tessaloom-[A-Za-z0-9]{6}$"));

class SafeSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        put(target(), previous);
    }
    void TearDown() override { failing_calls_clear(); }

    QByteArray folder() const { return QFile::encodeName(dir.path()); }
    QString target() const { return dir.filePath("print.png"); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Every entry but print.png, which must be there too.
    QStringList strays() const {
        QStringList names = entries();
        EXPECT_EQ(names.removeAll("print.png"), 1);
        return names;
    }

    // Opens, writes, commits; the first step that fails ends it.
    bool save(SafeSaveFile& file, const QByteArray& bytes = "the new print") {
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

    QTemporaryDir dir;
    const QByteArray previous = "the previous print";
};

// How the file is written before the commit: unnamed, or under a hidden name
// in a folder whose file system refuses unnamed files.
enum class Way { Unnamed, Named };

void PrintTo(Way way, std::ostream* out) { *out << (way == Way::Unnamed ? "unnamed" : "named"); }

class SafeSaveFileWayTest : public SafeSaveFileTest, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        SafeSaveFileTest::SetUp();
        if (GetParam() == Way::Unnamed && !failing_calls_unnamed_files_held(folder()))
            GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " holds no unnamed files";
        resetFailures();
    }

    bool named() const { return GetParam() == Way::Named; }
    void resetFailures() {
        failing_calls_clear();
        if (named())
            failing_calls_refuse_unnamed(folder());
    }
    // What the folder shows beside print.png while the file is written.
    void expectWhileWritten() const {
        const QStringList left = strays();
        if (!named()) {
            EXPECT_EQ(left, QStringList()) << "an unnamed file has no name";
            return;
        }
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        EXPECT_TRUE(HiddenTemporary.match(left[0]).hasMatch()) << left[0].toStdString();
    }
};

struct FailedCall {
    const char* call;
    int error;
    QString cause;
    bool unnamedOnly = false; // a call only the unnamed file makes
};

TEST_P(SafeSaveFileWayTest, ACallThatFailsBeforeTheRenameKeepsThePreviousFileAndSaysWhy) {
    const FailedCall cases[] = {
        {"open", EACCES, "Permission denied"},
        {"write", ENOSPC, "No space left on device"},
        {"write", EIO, "Input/output error"},
        {"sync", EIO, "Input/output error"},
        {"sync", ENOSPC, "No space left on device"},
        {"link", EIO, "Input/output error", true},
        {"link", ENOENT, "No such file or directory", true}, // /proc gone since the file was opened
        {"close", EIO, "Input/output error"},
        {"rename", EXDEV, "Invalid cross-device link"},
    };
    for (const FailedCall& c : cases) {
        if (c.unnamedOnly && named())
            continue;
        SCOPED_TRACE(std::string(c.call) + " " + c.cause.toStdString());
        failing_calls_set(folder(), c.call, c.error, 0);
        SafeSaveFile file(target());
        EXPECT_FALSE(save(file));
        EXPECT_GE(failing_calls_failed(), 1);
        EXPECT_EQ(file.errorString(), c.cause);
        EXPECT_FALSE(file.targetReplaced());
        EXPECT_FALSE(file.wasCancelled());
        EXPECT_EQ(bytesOf(target()), previous);
        EXPECT_EQ(entries(), QStringList{"print.png"}) << "no temporary file stays";
        resetFailures();
    }
}

TEST_P(SafeSaveFileWayTest, AFolderThatIsNotSyncedIsReportedWhileTheNewFileStands) {
    failing_calls_set(folder(), "foldersync", EIO, 0);
    SafeSaveFile file(target());
    EXPECT_FALSE(save(file));
    EXPECT_EQ(failing_calls_failed(), 1);
    EXPECT_TRUE(file.targetReplaced());
    EXPECT_TRUE(file.errorString().startsWith("Input/output error")) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target()), "the new print");
    EXPECT_EQ(entries(), QStringList{"print.png"});
}

TEST_P(SafeSaveFileWayTest, AnErrorOnlyTheBackgroundSyncSawStillFailsTheSave) {
    // The kernel reports a failed write-back to one sync only: here the background one.
    failing_calls_set(folder(), "sync", EIO, 1);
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

    // The same file saved again, once the disk is well: that error was the first save's.
    failing_calls_clear();
    EXPECT_TRUE(save(file)) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target()), "the new print");
}

TEST_P(SafeSaveFileWayTest, ACancelUpToTheRenameKeepsThePreviousFile) {
    for (const int cancelAt : {1, 2}) { // at the start of the commit, after the close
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

TEST_P(SafeSaveFileWayTest, ACommittedFileReplacesTheTargetWithItsPermissionsOrMakesANewOne) {
    ASSERT_TRUE(QFile::setPermissions(target(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    SafeSaveFile file(target());
    ASSERT_TRUE(save(file)) << file.errorString().toStdString();
    EXPECT_TRUE(file.targetReplaced());
    EXPECT_EQ(bytesOf(target()), "the new print");
    EXPECT_EQ(modeOf(target()), 0640u);

    for (const mode_t mask : {022, 077}) {
        SCOPED_TRACE(mask);
        const QString path = dir.filePath(QString("new-%1.png").arg(mask, 0, 8));
        const mode_t before = ::umask(mask);
        SafeSaveFile fresh(path);
        EXPECT_TRUE(save(fresh)) << fresh.errorString().toStdString();
        ::umask(before);
        EXPECT_EQ(modeOf(path), 0666u & ~mask);
    }
    EXPECT_EQ(entries(), (QStringList{"new-22.png", "new-77.png", "print.png"}));
}

TEST_P(SafeSaveFileWayTest, ALinkKeepsPointingAtTheFileItNames) {
    const QString link = dir.filePath("link.png");
    ASSERT_TRUE(QFile::link(target(), link));
    SafeSaveFile file(link);
    ASSERT_TRUE(save(file));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target()), "the new print");
}

TEST_P(SafeSaveFileWayTest, AFileDroppedOrClosedUncommittedLeavesNothing) {
    {
        SafeSaveFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
        expectWhileWritten();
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

// The temporary name is longer than the target's: a name as long as a folder holds still saves.
TEST_P(SafeSaveFileWayTest, ATargetOfTheLongestNameIsSaved) {
    const QString name = QString(251, 'n') + ".png";
    SafeSaveFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    ASSERT_EQ(file.write("long"), 4);
    if (named()) {
        const QStringList left = strays();
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(left[0].startsWith("." + name.left(10))) << left[0].toStdString();
        EXPECT_TRUE(left[0].contains(".tessaloom-")) << left[0].toStdString();
    }
    EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(dir.filePath(name)), "long");
    EXPECT_EQ(entries(), (QStringList{name, "print.png"}));
}

// A second process writes a save of print.png and is killed in its middle:
// the kernel frees an unnamed file, a named one stays under its hidden name.
TEST_P(SafeSaveFileWayTest, AProcessKilledWhileWritingLeavesThePreviousFile) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (named()) {
        environment.insert("TESSALOOM_FAILING_FOLDER", dir.path());
        environment.insert("TESSALOOM_UNNAMED_FILES", "refused");
    }
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.start(TESSALOOM_SAVE_HELPER, {target()});
    ASSERT_TRUE(writer.waitForStarted(60000));
    QByteArray said;
    while (!said.endsWith('\n') && writer.waitForReadyRead(60000))
        said += writer.readAllStandardOutput();
    ASSERT_EQ(said, "written 1048576\n") << writer.readAllStandardError().toStdString();
    ::kill(pid_t(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(bytesOf(target()), previous);
    const QStringList left = strays();
    if (!named()) {
        EXPECT_EQ(left, QStringList()) << left.join(' ').toStdString();
        return;
    }
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(HiddenTemporary.match(left[0]).hasMatch()) << left[0].toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(left[0])).size(), 1 << 20);
}

// A process that dies during the commit's sync leaves what the folder shows then.
TEST_P(SafeSaveFileWayTest, TheFileIsNamedOnlyOnceTheDiskHasConfirmedIt) {
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    const QString mark = marks.filePath("syncing");
    failing_calls_hold_syncs(folder(), QFile::encodeName(mark).constData());
    SafeSaveFile file(target());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("the new print"), 13);
    bool committed = false;
    std::thread commit([&] { committed = file.commit(); });
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(mark) && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_TRUE(QFile::exists(mark)) << "the commit never synced";
    expectWhileWritten();
    put(mark + ".release", "");
    commit.join();
    EXPECT_TRUE(committed) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target()), "the new print");
}

std::string wayName(const ::testing::TestParamInfo<Way>& info) {
    return info.param == Way::Unnamed ? "Unnamed" : "Named";
}

INSTANTIATE_TEST_SUITE_P(BothWays, SafeSaveFileWayTest, ::testing::Values(Way::Unnamed, Way::Named), wayName);

// An unnamed file that cannot be made falls back to a hidden name where the
// file system does not know them; any other error fails the save at once.
TEST_F(SafeSaveFileTest, AnUnnamedFileTheFolderCannotHoldGivesWayToAHiddenName) {
    const struct {
        int error;
        QString cause; // empty: saved under a hidden name
    } cases[] = {
        {EOPNOTSUPP, ""},         // a network share, FAT or exFAT
        {EISDIR, ""},             // a kernel without O_TMPFILE
        {EINVAL, ""},             //
        {EACCES, "Permission denied"},
        {ENOSPC, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        failing_calls_set(folder(), "tmpfile", c.error, 0);
        SafeSaveFile file(target());
        const bool opened = file.open(QIODevice::WriteOnly);
        EXPECT_EQ(failing_calls_failed(), 1);
        EXPECT_EQ(opened, c.cause.isEmpty());
        if (!opened) {
            EXPECT_EQ(file.errorString(), c.cause);
            EXPECT_EQ(entries(), QStringList{"print.png"});
            continue;
        }
        const QStringList left = strays();
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(HiddenTemporary.match(left[0]).hasMatch()) << left[0].toStdString();
        ASSERT_EQ(file.write("the new print"), 13);
        EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
        EXPECT_EQ(bytesOf(target()), "the new print");
        EXPECT_EQ(entries(), QStringList{"print.png"});
        put(target(), previous);
        failing_calls_clear();
    }
}

} // namespace
