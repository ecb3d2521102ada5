/*
 * Raises three signals in the test process itself and checks that they come out as Qt signals, in
 * the order raised, once events are processed. The watcher's lifetime matters: one object watches
 * at a time, and destroying it restores the default action.
 */
#include "common/terminationsignals.h"
#include "support/waituntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {
TEST(TerminationSignalsTest, EachSignalArrivesThroughTheEventLoopThenTheDefaultComesBack) {
    {
        TerminationSignals termination;
        // Without a handler in place the raises below would end the test process.
        ASSERT_TRUE(termination.isWatching());
        TerminationSignals second;
        EXPECT_FALSE(second.isWatching()) << "one object at a time";
        QSignalSpy received(&termination, &TerminationSignals::received);
        for (const int number : {SIGTERM, SIGHUP, SIGINT})
            ASSERT_EQ(::raise(number), 0);
        EXPECT_TRUE(received.isEmpty()) << "nothing is emitted inside the handler";
        ASSERT_TRUE(waitUntilEqual([&] { return received.size(); }, 3, 10000))
            << "waiting for the three signals";
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(received.at(1).at(0).toInt(), SIGHUP);
        EXPECT_EQ(received.at(2).at(0).toInt(), SIGINT);
    }
    struct sigaction action{};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL);

    TerminationSignals again;
    EXPECT_TRUE(again.isWatching()) << "a later object watches again";
}
} // namespace
