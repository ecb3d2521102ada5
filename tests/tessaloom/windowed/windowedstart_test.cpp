#include "data/dataserializer.h"
#include "data/projectdata.h"

#include "tessaloom/windoweduser.h"

#include <QSettings>
#include <QSharedMemory>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>

namespace {
struct Finished {
    int exitCode;
    QString output;
};

Finished runToEnd(const WindowedUser& user, const QStringList& arguments,
                  const QString& workingDirectory = {}) {
    QProcess process;
    user.start(process, arguments, workingDirectory);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())};
}

TEST(WindowedStartTest, CommandLineOptionsThatEndAtOnce) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {{"--help"}, 0, "Tessaloom command line"},
        {{"--version"}, 0, "3.1.1-2-g7c41e9b-dirty"},
        {{"--bogus"}, 1, "Unknown option 'bogus'"},
        {{"-\U0001F600"}, 1, "Unknown option '\U0001F600'"},
        {{"--locale"}, 1, "Missing value after '--locale'"},
    };
    const WindowedUser user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished finished = runToEnd(user, c.arguments);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_TRUE(finished.output.contains(c.output)) << finished.output.toStdString();
    }
}

TEST(WindowedStartTest, FreshUserGetsDefaultsLogAndTemporaryFolder) {
    const WindowedUser user;
    QProcess process;
    user.start(process, {"--locale", "it_IT"});
    ASSERT_TRUE(waitFor([&] { return user.logText().contains("Root tmp directory: "); }))
        << process.readAllStandardError().toStdString();

    const QString log = user.logText();
    EXPECT_TRUE(log.section('\n', 0, 0).contains("Log initialized")) << log.toStdString();
    EXPECT_TRUE(log.contains("Default locale: it_IT"));
    // The settings reach the file when the running program syncs them.
    const QStringList defaults{
        "onlineSamples", "offlineSamples",         "depthToolMaxParallax", "bokehQuality",
        "theme",         "interlacerToKeepHeight", "denoiserEnabled",      "autoLoadInterlacedImage",
        "autoLoadVideo", "framesPerDegree",        "length-unit"};
    EXPECT_TRUE(waitFor([&] {
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        return settings.contains("deleteDir") &&
               std::ranges::all_of(defaults, [&](const QString& key) { return settings.contains(key); });
    })) << WindowedUser::readText(user.settingsFile()).toStdString();
    QSettings settings(user.settingsFile(), QSettings::IniFormat);
    const QString runFolder = settings.value("deleteDir").toString();
    EXPECT_TRUE(runFolder.contains("tessaloom-tmp-")) << runFolder.toStdString();
    EXPECT_TRUE(QDir(runFolder).exists());
    stop(process, user);
}

TEST(WindowedStartTest, DisplayLogKeepsMessagesOnTheConsole) {
    const WindowedUser user;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    user.start(process, {"--display-log"});
    QString console;
    EXPECT_TRUE(waitFor([&] {
        process.waitForReadyRead(50);
        console += QString::fromLocal8Bit(process.readAll());
        return console.contains("Root tmp directory: ");
    })) << console.toStdString();
    EXPECT_TRUE(console.contains("Log initialized"));
    EXPECT_FALSE(QFile::exists(user.dataFolder() + "/log.txt"));
    stop(process, user);
}

TEST(WindowedStartTest, SecondStartHandsItsProjectToTheFirst) {
    const WindowedUser user;
    QDir().mkpath(user.path("work"));
    {
        QFile project(user.path("work/p.tessaloom"));
        ASSERT_TRUE(DataSerializer::saveProject(*DataSerializer::createDefaultProject(), project));
    }
    QProcess first;
    user.start(first, {});
    ASSERT_TRUE(waitFor([&] { return user.logText().contains("Root tmp directory: "); }));
    const QString logBefore = user.logText();

    const Finished withoutPath = runToEnd(user, {});
    EXPECT_EQ(withoutPath.exitCode, 1);
    const Finished withPath = runToEnd(user, {"p.tessaloom"}, user.path("work"));
    EXPECT_EQ(withPath.exitCode, 1);

    const QString absolute = QDir(user.path("work")).absoluteFilePath("p.tessaloom");
    ASSERT_TRUE(waitFor([&] { return user.logText().contains("Loading project file " + absolute); }))
        << user.logText().toStdString();
    EXPECT_TRUE(user.logText().startsWith(logBefore)) << "the running instance's log was recreated";
    EXPECT_EQ(user.logText().count("Loading project file"), 1) << "a start without a path sends nothing";
    EXPECT_TRUE(waitFor([&] {
        return QSettings(user.settingsFile(), QSettings::IniFormat).value("recentFiles").toStringList() ==
               QStringList{absolute};
    }));
    stop(first, user);
}

// A project that is a FIFO is refused at once, at the start and when a later
// start hands it over; the window keeps serving and loads the next project.
TEST(WindowedStartTest, AFifoProjectGivesTheLoadErrorAndTheWindowKeepsServing) {
    const WindowedUser user;
    QDir().mkpath(user.path("work"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(user.path("work/fifo.tessaloom")).constData(), 0600), 0);
    {
        QFile project(user.path("work/p.tessaloom"));
        ASSERT_TRUE(DataSerializer::saveProject(*DataSerializer::createDefaultProject(), project));
    }
    const QString fifo = QDir(user.path("work")).absoluteFilePath("fifo.tessaloom");
    const QString refusal = "Cannot load project file " + fifo + ": it is a FIFO, not a regular file";
    QProcess first;
    user.start(first, {"fifo.tessaloom"}, user.path("work"));
    EXPECT_TRUE(waitFor([&] { return user.logText().contains(refusal); })) << user.logText().toStdString();

    EXPECT_EQ(runToEnd(user, {"fifo.tessaloom"}, user.path("work")).exitCode, 1);
    EXPECT_TRUE(waitFor([&] { return user.logText().count(refusal) == 2; })) << user.logText().toStdString();
    EXPECT_EQ(runToEnd(user, {"p.tessaloom"}, user.path("work")).exitCode, 1);
    const QString absolute = QDir(user.path("work")).absoluteFilePath("p.tessaloom");
    EXPECT_TRUE(waitFor([&] {
        return QSettings(user.settingsFile(), QSettings::IniFormat).value("recentFiles").toStringList() ==
               QStringList{absolute};
    })) << user.logText().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first, user);
}

// A logout (SIGTERM), a hang-up or Ctrl+C ends the window as a closing does:
// normal exit, the run's temporary folder removed, the guard's socket and
// shared memory released, so that the next start is primary.
TEST(WindowedStartTest, TerminationSignalsEndTheWindowAsAClosing) {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        const WindowedUser user;
        QProcess process;
        user.start(process, {});
        ASSERT_TRUE(waitFor([&] { return user.logText().contains("Root tmp directory: "); }));
        // The run folder is made right after that line; the settings record it
        // only when the window's event loop first syncs them, which a loaded
        // machine reaches much later.
        QString runFolder;
        ASSERT_TRUE(waitFor([&] {
            const QStringList made = QDir(user.path("tmp")).entryList({"tessaloom-tmp-*"}, QDir::Dirs);
            runFolder = made.isEmpty() ? QString() : user.path("tmp/" + made.first());
            return !runFolder.isEmpty();
        }));
        const QString server =
            user.path("runtime") + "/" + RunGuard::userKey(QStringLiteral("tessaloom-guard"));
        ASSERT_TRUE(QFile::exists(server));

        ASSERT_EQ(::kill(pid_t(process.processId()), signalNumber), 0);
        ASSERT_TRUE(process.waitForFinished(ProgramEventBound));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_FALSE(QDir(runFolder).exists()) << runFolder.toStdString();
        EXPECT_FALSE(QFile::exists(server));
        EXPECT_TRUE(user.logText().contains(QString("Closing on signal %1").arg(signalNumber)))
            << user.logText().toStdString();

        const QByteArray tmp = qgetenv("TMPDIR"), runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", user.path("tmp").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", user.path("runtime").toLocal8Bit());
        {
            QSharedMemory block(RunGuard::sharedMemoryKey(QStringLiteral("tessaloom-guard")));
            EXPECT_FALSE(block.attach()) << "the block stayed behind";
            RunGuard next(QStringLiteral("tessaloom-guard"));
            EXPECT_TRUE(next.isPrimary());
        }
        qputenv("TMPDIR", tmp);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
}
} // namespace
