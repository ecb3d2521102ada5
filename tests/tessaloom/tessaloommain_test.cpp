#include "tessaloom/windoweduser.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// The real executable picks its mode from the arguments before anything else.
TEST(TessaloomMainTest, SwitchPairChoosesTheCommandLineInterlacer) {
    const struct {
        QStringList arguments;
        const char* firstLine;
    } cases[] = {
        {{"--cmd", "interlace"}, "Input directory is mandatory."},
        {{"--cmd", "INTERLACE"}, "Input directory is mandatory."},
        {{"-i", "no-such-folder", "--cmd", "Interlace"},
         "Input directory does not exist or is not a directory."},
        // Only the first pair is blanked; the second is a switch and a word the parser accepts.
        {{"--cmd", "interlace", "--cmd", "interlace"}, "Input directory is mandatory."},
    };
    for (const auto& c : cases) {
        const QString joined = c.arguments.join(' ');
        SCOPED_TRACE(joined.toStdString());
        QProcess process;
        process.start(TESSALOOM_EXECUTABLE, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(errors.section('\n', 0, 0).toStdString(), c.firstLine);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}

// Without the exact pair the windowed program starts, and reads a lone --cmd as a switch.
TEST(TessaloomMainTest, AnythingElseStartsTheWindow) {
    const QStringList cases[] = {{}, {"--cmd", "draw"}, {"project.tessaloom", "--cmd"}};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const WindowedUser user;
        QProcess process;
        user.start(process, arguments);
        EXPECT_TRUE(waitFor([&] { return user.logText().contains("Root tmp directory: "); }))
            << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.state(), QProcess::Running);
        stop(process, user);
    }
}
} // namespace

namespace {
struct ProcessRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

ProcessRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessRun result;
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QProcessEnvironment withoutDisplay(QProcessEnvironment environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

// On a server or over ssh the help and version still answer, with the texts a
// windowed start gives, and any other windowed start says why it cannot run.
TEST(TessaloomMainTest, WithoutADisplayOnlyHelpAndVersionAnswer) {
    const WindowedUser user;
    for (const QString& option :
         {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version")}) {
        SCOPED_TRACE(option.toStdString());
        const ProcessRun withDisplay = run(TESSALOOM_EXECUTABLE, {option}, user.environment());
        const ProcessRun without = run(TESSALOOM_EXECUTABLE, {option}, withoutDisplay(user.environment()));
        EXPECT_EQ(without.exitCode, 0) << without.errors.toStdString();
        EXPECT_EQ(without.output, withDisplay.output);
        EXPECT_TRUE(without.output.contains(option == "--version" ? "Tessaloom 3.1.1" : "--display-log"))
            << without.output.toStdString();
    }
    const QStringList windowedStarts[] = {{}, {"project.tessaloom"}, {"--display-log"}, {"--no-such-option"}};
    for (const QStringList& arguments : windowedStarts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProcessRun result = run(TESSALOOM_EXECUTABLE, arguments, withoutDisplay(user.environment()));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errors.count('\n'), 1) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("needs a display")) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("\"--cmd interlace\" runs without one"));
        EXPECT_TRUE(result.output.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(user.dataFolder() + "/log.txt")) << "no window was started";
}

// The window lives in a module beside the executable; without it, or with a
// broken one, the windowed start names the file and the loader's reason.
TEST(TessaloomMainTest, AMissingOrBrokenWindowModuleIsOneLine) {
    const WindowedUser user;
    QTemporaryDir folder;
    const QString program = folder.filePath("tessaloom");
    ASSERT_TRUE(QFile::copy(TESSALOOM_EXECUTABLE, program));
    const QString module = folder.filePath("tessaloom-window.so");

    const ProcessRun missing = run(program, {}, user.environment());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errors.count('\n'), 1) << missing.errors.toStdString();
    EXPECT_TRUE(missing.errors.contains(module)) << missing.errors.toStdString();
    EXPECT_TRUE(missing.errors.contains("No such file")) << missing.errors.toStdString();

    QFile broken(module);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    const ProcessRun unloadable = run(program, {}, user.environment());
    EXPECT_EQ(unloadable.exitCode, 1);
    EXPECT_EQ(unloadable.errors.count('\n'), 1) << unloadable.errors.toStdString();
    EXPECT_TRUE(unloadable.errors.contains(module)) << unloadable.errors.toStdString();

    const ProcessRun commandLine = run(program, {"--cmd", "interlace"}, user.environment());
    EXPECT_EQ(commandLine.exitCode, 1);
    EXPECT_EQ(commandLine.errors.section('\n', 0, 0), "Input directory is mandatory.") << "needs no module";
}
} // namespace
