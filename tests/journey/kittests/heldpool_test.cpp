#include "journey/heldpool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {
constexpr int Bound = 60000; // milliseconds for a pool to finish what is released

// Waits for the pool's tasks; a pool that never finishes is left behind rather than destroyed, as
// its destructor would wait for ever.
bool finishes(std::unique_ptr<QThreadPool>& pool) {
    if (pool->waitForDone(Bound))
        return true;
    static_cast<void>(pool.release());
    return false;
}
} // namespace

// Every thread is taken until the release; then a job runs.
TEST(HeldPoolTest, TakesEveryThreadUntilReleased) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        auto pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(threads);
        std::atomic<int> ran{0};
        const auto job = [&ran] { ++ran; };
        {
            HeldPool held(*pool);
            EXPECT_FALSE(pool->tryStart(job));
            held.release();
            ASSERT_TRUE(finishes(pool));
        }
        EXPECT_TRUE(pool->tryStart(job));
        ASSERT_TRUE(finishes(pool));
        EXPECT_EQ(ran, 1);
    }
}

// A held task that starts only once the held pool is gone, released or not,
// waits on a gate that is still there and open. Blocks of a gate's size are
// taken right after the end, as the program's later work does, so that a task
// left pointing at a freed gate would wait on one of them, closed.
TEST(HeldPoolTest, AHeldTaskThatStartsAfterTheEndFindsTheGateOpen) {
    for (const bool releasedFirst : {true, false}) {
        SCOPED_TRACE(releasedFirst);
        auto pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(1);
        auto busy = std::make_shared<QSemaphore>();
        pool->start([busy] { busy->acquire(); }); // the held task queues behind this one
        auto held = std::make_unique<HeldPool>(*pool);
        if (releasedFirst)
            held->release();
        held.reset();
        std::vector<std::shared_ptr<QSemaphore>> later(16);
        for (auto& gate : later)
            gate = std::make_shared<QSemaphore>();
        busy->release();
        ASSERT_TRUE(finishes(pool));
    }
}
