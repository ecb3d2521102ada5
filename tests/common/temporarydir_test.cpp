/*
 * Tests how a run folder is created below a configurable root and how the folder recorded by an
 * earlier run is cleaned up. Each test prepares a settings file, calls TemporaryDir::init with it,
 * then looks at the report, the folders on disk and the recorded paths. TemporaryDir keeps static
 * state, so the fixture resets it around every test, and a test that calls init again for a new
 * scene must reset it in between.
 */
#include "common/temporarydir.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include "messagecapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace Files = SessionProperties::Files;

namespace {

// Anchored at both ends, so a longer name that merely contains this pattern does not match.
const QRegularExpression RunFolderName(QStringLiteral("^tessaloom-tmp-[A-Za-z0-9]{6}$"));

void makeFolderWithFile(const QString& path) {
    QDir().mkpath(path);
    QFile file(path + "/content.bin");
    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

// Every test starts as a fresh run: not initialised, no run folder.
class TemporaryDirTest : public ::testing::Test {
protected:
    void SetUp() override { resetRun(); }
    void TearDown() override { resetRun(); }
    // Both parts go together: the flag would otherwise make the next init do nothing, and the
    // pointer would still name the previous run's folder.
    static void resetRun() {
        TemporaryDir::initialized = false;
        TemporaryDir::getInstance().reset();
    }

    // A new fixture object is built for each test, so each one gets an empty folder that is
    // removed with the fixture.
    QTemporaryDir m_sandbox;
    QString sandbox(const QString& relative) const { return m_sandbox.filePath(relative); }
};

} // namespace

TEST_F(TemporaryDirTest, FirstStartUsesTheSystemTemporaryFolder) {
    // Before init there is no run folder, and paths fall back to the system's temporary folder.
    EXPECT_EQ(TemporaryDir::getPath("encoder"), QDir::tempPath() + "/encoder");
    SessionSettings settings(sandbox("settings.ini"));
    QSignalSpy spy(&settings, &SessionSettings::valueChanged);

    const ErrorReport report = TemporaryDir::init(settings);
    EXPECT_TRUE(report.messages.isEmpty());
    EXPECT_EQ(settings.value(Files::SYSTEM_TMP_DIR).toString(), QDir::tempPath());
    const QString run = TemporaryDir::getInstance()->path();
    EXPECT_TRUE(QFileInfo(run).isDir());
    EXPECT_EQ(QFileInfo(run).absolutePath(), QDir::tempPath());
    EXPECT_TRUE(RunFolderName.match(QFileInfo(run).fileName()).hasMatch()) << run.toStdString();
    EXPECT_EQ(settings.value(Files::DELETE_DIR).toString(), run);
    // Two writes are expected, the root first and then the new run folder; the later init must not
    // add a third.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), Files::SYSTEM_TMP_DIR);
    EXPECT_EQ(spy.at(1).at(0).toString(), Files::DELETE_DIR);

    EXPECT_EQ(TemporaryDir::getPath("encoder"), run + "/encoder");
    EXPECT_EQ(TemporaryDir::getPath(""), run);
    // A name made only of blanks counts as empty and gives the run folder itself.
    EXPECT_EQ(TemporaryDir::getPath("   "), run);

    // A second call changes nothing.
    EXPECT_TRUE(TemporaryDir::init(settings).messages.isEmpty());
    EXPECT_EQ(TemporaryDir::getInstance()->path(), run);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TemporaryDirTest, RootIsCreatedWithItsParentsOrReported) {
    SessionSettings settings(sandbox("settings.ini"));
    // Neither the root nor its parents a and b exist yet, so init has to create the whole chain.
    const QString root = sandbox("a/b/root");
    settings.setValue(Files::SYSTEM_TMP_DIR, root);
    EXPECT_TRUE(TemporaryDir::init(settings).messages.isEmpty());
    EXPECT_EQ(QFileInfo(TemporaryDir::getInstance()->path()).absolutePath(), root);

    resetRun();
    QFile blocker(sandbox("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a folder is needed, so creating this path fails whatever rights
    // the user has.
    const QString impossible = sandbox("plain-file/root");
    settings.setValue(Files::SYSTEM_TMP_DIR, impossible);
    const ErrorReport report = TemporaryDir::init(settings);
    EXPECT_EQ(report.title, "Critical Error");
    EXPECT_EQ(report.messages, QList<QString>{"Cannot create tmp root directory\n" + impossible});
    EXPECT_FALSE(TemporaryDir::getInstance());
}

TEST_F(TemporaryDirTest, OnlyOwnLeftoverDirectlyInsideTheRootIsRemoved) {
    const struct {
        const char* name;
        // Builds the scene under the sandbox; returns the path to record.
        std::function<QString(const QString& root)> arrange;
        // True if init should delete the recorded folder, false if it must leave it and its
        // content in place.
        bool removed;
    } cases[] = {
        {"own leftover", [](const QString& root) { return root + "/tessaloom-tmp-Ab12cd"; }, true},
        {"reached through dot-dot",
         [](const QString& root) {
             // The folder sub has to exist for the system to resolve the dot-dot. The resolved
             // path then lies directly inside the root, so it counts as an own leftover.
             QDir().mkpath(root + "/sub");
             return root + "/sub/../tessaloom-tmp-Ab12cd";
         },
         true},
        {"symbolic link to a folder elsewhere",
         [this](const QString& root) {
             makeFolderWithFile(sandbox("victim"));
             // The link's own name and place would both qualify, so this row shows that they are
             // not enough when the entry is a link.
             QFile::link(sandbox("victim"), root + "/tessaloom-tmp-Ln12ab");
             return root + "/tessaloom-tmp-Ln12ab";
         },
         false},
        {"symbolic link to another run's folder",
         [](const QString& root) {
             // Here even the target has a fitting name directly inside the root, yet a recorded
             // link must not lead to its removal.
             makeFolderWithFile(root + "/tessaloom-tmp-Zz99zz");
             QFile::link(root + "/tessaloom-tmp-Zz99zz", root + "/tessaloom-tmp-Ln34cd");
             return root + "/tessaloom-tmp-Ln34cd";
         },
         false},
        {"seven characters", [](const QString& root) { return root + "/tessaloom-tmp-Ab12cde"; }, false},
        {"five characters", [](const QString& root) { return root + "/tessaloom-tmp-Ab12c"; }, false},
        {"other prefix", [](const QString& root) { return root + "/my-tessaloom-tmp-Ab12cd"; }, false},
        {"unrelated folder", [](const QString& root) { return root + "/Projects"; }, false},
        {"outside the root", [this](const QString&) { return sandbox("elsewhere/tessaloom-tmp-Ab12cd"); },
         false},
        {"nested deeper", [](const QString& root) { return root + "/sub/tessaloom-tmp-Ab12cd"; }, false},
        {"root itself", [](const QString& root) { return root; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetRun();
        // The distance from the start of the array is the row number, which gives each row its own
        // root and settings file, untouched by earlier rows.
        const QString root = sandbox(QString("root-%1").arg(&c - cases));
        QDir().mkpath(root);
        const QString recorded = c.arrange(root);
        if (!QFileInfo(recorded).exists())
            makeFolderWithFile(recorded);
        // Resolved before init runs, because a canonical path can only be found while the entry
        // exists. For the link rows it points into the link's target.
        const QString victim = QFileInfo(recorded).canonicalFilePath() + "/content.bin";
        // Applies to the row that records the root itself: the root already exists, so the step
        // above put no file into it.
        if (!c.removed && !QFile::exists(victim))
            makeFolderWithFile(QFileInfo(recorded).canonicalFilePath());

        SessionSettings settings(sandbox(QString("settings-%1.ini").arg(&c - cases)));
        settings.setValue(Files::SYSTEM_TMP_DIR, root);
        settings.setValue(Files::DELETE_DIR, recorded);
        const ErrorReport report = TemporaryDir::init(settings);

        EXPECT_TRUE(report.messages.isEmpty());
        EXPECT_EQ(QFileInfo::exists(recorded), !c.removed);
        if (!c.removed) {
            // Checks the content too, since a link could survive while the folder behind it had
            // been emptied.
            EXPECT_TRUE(QFile::exists(victim)) << victim.toStdString();
        }
        ASSERT_TRUE(TemporaryDir::getInstance());
        const QString run = TemporaryDir::getInstance()->path();
        EXPECT_TRUE(QFileInfo(run).isDir());
        // The record now names the new run folder even when the old one was refused, so a refused
        // path is not tried again at the next start.
        EXPECT_EQ(settings.value(Files::DELETE_DIR).toString(), run);
    }
}

TEST_F(TemporaryDirTest, LeftoverThatCannotBeRemovedOnlyWarns) {
    // Permission bits do not hold back the superuser, so the removal would succeed and there would
    // be no warning to find.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser can remove any folder";
    const QString root = sandbox("root");
    const QString leftover = root + "/tessaloom-tmp-Lo12ck";
    makeFolderWithFile(leftover + "/locked");
    // Deleting a file needs write permission on its folder, so content.bin stays and the leftover
    // cannot be emptied.
    QFile::setPermissions(leftover + "/locked", QFile::ReadOwner | QFile::ExeOwner);

    MessageCapture capture;
    SessionSettings settings(sandbox("settings.ini"));
    settings.setValue(Files::SYSTEM_TMP_DIR, root);
    settings.setValue(Files::DELETE_DIR, leftover);
    const ErrorReport report = TemporaryDir::init(settings);
    // Restored right after init, ahead of the checks, so the sandbox can be deleted even if an
    // assertion ends the test early.
    QFile::setPermissions(leftover + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(report.messages.isEmpty());
    EXPECT_TRUE(capture.contains("Cannot remove tmp directory"));
    // A failed cleanup must not stop the start: a new run folder is still created beside the old
    // one.
    ASSERT_TRUE(TemporaryDir::getInstance());
    EXPECT_TRUE(TemporaryDir::getInstance()->isValid());
}
