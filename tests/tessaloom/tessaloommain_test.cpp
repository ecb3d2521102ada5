#include "tessaloom/windoweduser.h"

#include <QProcess>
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
        {{"-i", "no-such-folder", "--cmd", "Interlace"}, "Input directory does not exist or is not a directory."},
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
