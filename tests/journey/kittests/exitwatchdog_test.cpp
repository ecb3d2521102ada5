#include "journey/exitwatchdog.h"

#include <QProcess>

#include <gtest/gtest.h>

// The watchdog's helper process ends on its own, or hangs in main or at its
// exit; a hang fails it, naming where it was, and one that ends in time ends
// as if there were no watchdog.
TEST(ExitWatchdogTest, EndsAHungProcessWithAFailureThatSaysWhereItHung) {
    const struct {
        const char* mode;
        int exitCode;
        const char* error;
    } cases[] = {
        {"ends", 0, ""},
        {"hangs", 4,
         "journey failed: the journey did not end within 1 s after its last step; it was sleeping "
         "in main\n"},
        {"hangs-at-exit", 4,
         "journey failed: the journey did not end within 1 s after its last step; it was ending the "
         "process\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QProcess process;
        process.start(TESSALOOM_EXITWATCHDOG_HELPER, {c.mode});
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the helper did not end";
            continue;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(process.readAllStandardError().toStdString(), c.error);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
