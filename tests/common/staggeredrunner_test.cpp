/*
 * Tests the runner that works through a list on its own thread pool, and the helper that runs one
 * function on the global pool. The runner tests build a StaggeredRunner, hand it a list and a
 * function, wait on the returned future and then inspect results, progress, threads or log lines.
 * A shared StatusController carries interruption into a run. Runners are released before
 * flushDeferredDeletes is called, since their deletion is posted as an event and no event loop
 * runs here.
 */
#include "common/staggeredrunner.h"
#include "common/threadutils.h"

#include "messagecapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using ThreadUtils::impl::StaggeredRunner;

namespace {

// Lets a runner dropped by its callers be deleted as the event loop would.
void flushDeferredDeletes() {
    // Draining the pool comes first, so that a task still holding a runner has let go of it before
    // the posted deletions are carried out.
    QThreadPool::globalInstance()->waitForDone();
    // A null receiver selects the pending deletions of all objects that live in the calling
    // thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how many items run at once and on which threads.
struct Probe {
    // Items on different threads update these counters at the same time, hence the atomics.
    std::atomic<int> calls{0};
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    QMutex mutex;
    QList<bool> onGlobalPool; // per item: run by a thread of the global pool

    // Call this at the start of an item and leave() at its end. The list onGlobalPool must already
    // be large enough to hold index.
    void enter(int index) {
        ++calls;
        const int now = ++running;
        int seen = peak.load();
        // Raises peak to now without losing a higher value from another thread. A failed exchange
        // reloads seen: with now at 2 and seen at 1, a thread that stores 3 in between makes seen
        // 3, and the loop ends with 3 kept.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // Writing through the list's index operator may detach its shared data, so even writes to
        // different items need the lock.
        QMutexLocker lock(&mutex);
        onGlobalPool[index] = QThreadPool::globalInstance()->contains(QThread::currentThread());
    }
    void leave() { --running; }
};

} // namespace

TEST(StaggeredRunnerTest, PoolUsesThreeQuartersOfTheProcessors) {
    // The expected values fit three quarters rounded to the nearest whole number, with a minimum
    // of one: 2 gives 1.5 and so 2, 3 gives 2.25 and so 2, and 0 still gives 1.
    const struct {
        int ideal;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {8, 6}, {12, 9}, {16, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(StaggeredRunner::threadCountFor(c.ideal), c.expected) << c.ideal;
    EXPECT_EQ(StaggeredRunner::create(nullptr)->maxThreadCount(), StaggeredRunner::defaultThreadCount());
    flushDeferredDeletes();
}

TEST(StaggeredRunnerTest, EmptyListGivesOneEmptyResultAtOnce) {
    auto runner = StaggeredRunner::create(std::make_shared<StatusController>());
    int calls = 0;
    std::function<bool(const int&, std::shared_ptr<StatusController>)> fn =
        [&calls](const int&, std::shared_ptr<StatusController>) { return ++calls > 0; };
    QFuture<QList<bool>> future = runner->run(QList<int>{}, fn);
    // Checked without waiting first: for an empty list the future has to be finished by the time
    // run returns.
    EXPECT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
    // One result that is an empty list differs from a cancelled run, which has no result at all,
    // so callers can still use result() here.
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_TRUE(future.result().isEmpty());
    EXPECT_EQ(calls, 0);
    runner.reset();
    flushDeferredDeletes();
}

TEST(StaggeredRunnerTest, ResultsFollowItemOrderWithProgress) {
    const struct {
        const char* name;
        int items;
        int threads;
        bool withController;
    } cases[] = {
        {"one item", 1, 4, true},
        {"two items", 2, 4, true},
        {"more items than threads", 7, 2, true},
        {"single thread", 6, 1, true},
        {"without controller", 5, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        // Sized before the run starts, because enter() assigns by index and does not grow the
        // list.
        probe.onGlobalPool.resize(c.items);
        QList<int> items;
        for (int i = 0; i < c.items; ++i)
            items.append(i);
        // Later items sleep less, so they tend to finish before earlier ones.
        std::function<int(const int&, std::shared_ptr<StatusController>)> fn =
            [&probe, count = c.items](const int& item, std::shared_ptr<StatusController>) {
                probe.enter(item);
                // With 7 items, item 1 sleeps 12 ms and item 6 only 2 ms, so results gathered in
                // order of completion would tend to come out in the wrong order.
                std::this_thread::sleep_for(std::chrono::milliseconds(item == 0 ? 0 : 2 * (count - item)));
                probe.leave();
                return item * 10 + 1;
            };
        auto controller = c.withController ? std::make_shared<StatusController>() : nullptr;
        auto runner = StaggeredRunner::create(controller, c.threads);
        // Watches the runner without owning it, so its destruction can be checked after the last
        // shared pointer is gone.
        QPointer<StaggeredRunner> watch(runner.get());
        QFuture<QList<int>> future = runner->run(items, fn);
        runner.reset(); // the run keeps the runner alive on its own
        future.waitForFinished();

        EXPECT_FALSE(future.isCanceled());
        ASSERT_EQ(future.resultCount(), 1);
        QList<int> expected;
        for (int i = 0; i < c.items; ++i)
            expected.append(i * 10 + 1);
        EXPECT_EQ(future.result(), expected);
        EXPECT_EQ(future.progressMinimum(), 0);
        EXPECT_EQ(future.progressMaximum(), c.items);
        EXPECT_EQ(future.progressValue(), c.items);
        EXPECT_EQ(probe.calls.load(), c.items);
        // The probe counts item 0 too, so the limit spans both pools. With one thread the peak
        // must stay at 1, which means item 0 may not overlap item 1.
        EXPECT_LE(probe.peak.load(), c.threads);
        // Item 0 runs on the scheduling thread of the global pool, the others on the runner's pool.
        EXPECT_TRUE(probe.onGlobalPool[0]);
        for (int i = 1; i < c.items; ++i)
            EXPECT_FALSE(probe.onGlobalPool[i]) << i;

        flushDeferredDeletes();
        // Null here means that nothing kept the runner alive beyond its run.
        EXPECT_TRUE(watch.isNull());
    }
}

TEST(StaggeredRunnerTest, FailedItemsStillCountAsFinished) {
    auto runner = StaggeredRunner::create(std::make_shared<StatusController>(), 2);
    std::function<bool(const int&, std::shared_ptr<StatusController>)> fn =
        [](const int& item, std::shared_ptr<StatusController>) { return item % 2 == 0; };
    QFuture<QList<bool>> future = runner->run(QList<int>{0, 1, 2, 3, 4}, fn);
    future.waitForFinished();
    // A false return is an ordinary result: items 1 and 3 return false, the later items still run,
    // and progress reaches all 5.
    EXPECT_EQ(future.result(), (QList<bool>{true, false, true, false, true}));
    EXPECT_EQ(future.progressValue(), 5);
    runner.reset();
    flushDeferredDeletes();
}

TEST(StaggeredRunnerTest, TwoItemsStartWithoutWaiting) {
    // Created before the run so that the runner's log lines are recorded from the start.
    MessageCapture capture;
    auto runner = StaggeredRunner::create(std::make_shared<StatusController>(), 2);
    std::function<bool(const int&, std::shared_ptr<StatusController>)> fn =
        [](const int&, std::shared_ptr<StatusController>) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        };
    runner->run(QList<int>{0, 1}, fn).waitForFinished();
    runner.reset();
    // Draining the pool also lets the scheduling task end, so its closing log lines are in place
    // before they are searched.
    flushDeferredDeletes();
    const qsizetype immediately = capture.indexOf("[StaggeredRunner] Submitting task 1 immediately");
    const qsizetype submitted =
        capture.indexOf("[StaggeredRunner] All tasks submitted, waiting for completion...");
    // Checked first, because a negative index would let the order comparison below pass for any
    // message that was found.
    ASSERT_GE(immediately, 0);
    EXPECT_GT(submitted, immediately);
    EXPECT_FALSE(capture.contains("[StaggeredRunner] Waiting"));
    EXPECT_TRUE(capture.contains("[StaggeredRunner] Pool finished. Cancelled? false"));
}

TEST(StaggeredRunnerTest, InterruptionStopsFurtherItemsAndCancels) {
    // An interrupt inside item 0 leaves one call, as nothing further is started. An interrupt
    // during the wait before task 2 leaves two, since items 0 and 1 have been submitted by then.
    const struct {
        const char* name;
        int interruptInItem; // -1: from the stagger wait's log line
        int expectedCalls;
        const char* expectedLog;
    } cases[] = {
        {"while item 0 runs", 0, 1, nullptr},
        {"during the stagger wait", -1, 2, "[StaggeredRunner] Cancelled during wait before task 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_shared<StatusController>();
        // The hook runs on the scheduling thread right before it starts to wait.
        MessageCapture capture([&controller, &c](const QString& message) {
            if (c.interruptInItem < 0 && message.startsWith("[StaggeredRunner] Waiting"))
                controller->interrupt();
        });
        std::atomic<int> calls{0};
        std::function<bool(const int&, std::shared_ptr<StatusController>)> fn =
            [&calls, &c](const int& item, std::shared_ptr<StatusController> own) {
                ++calls;
                // Item values start at 0, so the row with -1 does not interrupt from here and
                // relies on the log hook instead.
                if (item == c.interruptInItem)
                    own->interrupt();
                // Long enough for a stagger interval above zero with two threads.
                std::this_thread::sleep_for(std::chrono::milliseconds(item < 2 ? 20 : 0));
                return true;
            };
        auto runner = StaggeredRunner::create(controller, 2);
        QFuture<QList<bool>> future = runner->run(QList<int>{0, 1, 2, 3, 4}, fn);
        future.waitForFinished();
        EXPECT_TRUE(future.isCanceled());
        // The values returned by items that did run are dropped on cancellation, so result() must
        // not be called on this future.
        EXPECT_EQ(future.resultCount(), 0);
        EXPECT_EQ(calls.load(), c.expectedCalls);
        if (c.expectedLog) {
            EXPECT_TRUE(capture.contains(c.expectedLog));
        }
        runner.reset();
        flushDeferredDeletes();
    }
}

TEST(StaggeredRunnerTest, InterruptWakesTheWait) {
    auto controller = std::make_shared<StatusController>();
    auto runner = StaggeredRunner::create(controller);
    // True means that the full time passed without an interruption.
    EXPECT_TRUE(runner->waitInterruptible(5));
    // The lambda holds its own shared pointer to the runner. The minute is far longer than the
    // test should take, so a prompt return has to come from the interrupt.
    QFuture<bool> waited = QtConcurrent::run([runner] { return runner->waitInterruptible(60000); });
    // Gives the other thread time to enter its wait, so that the interrupt has to wake it rather
    // than be found on entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    controller->interrupt();
    EXPECT_FALSE(waited.result());
    // The flag is still set because nobody called reset() on the controller, so a new wait gives
    // up instead of lasting a minute.
    EXPECT_FALSE(runner->waitInterruptible(60000));

    auto withoutController = StaggeredRunner::create(nullptr);
    EXPECT_TRUE(withoutController->waitInterruptible(5));
    runner.reset();
    withoutController.reset();
    flushDeferredDeletes();
}

TEST(ThreadUtilsTest, RunCallsFunctionWithControllerOnThePool) {
    auto controller = std::make_shared<StatusController>();
    QThread* caller = QThread::currentThread();
    QFuture<QString> future =
        ThreadUtils::run(controller, [controller, caller](std::shared_ptr<StatusController> own) {
            const bool samePointer = own == controller;
            const bool onPool = QThreadPool::globalInstance()->contains(QThread::currentThread()) &&
                                QThread::currentThread() != caller;
            return QString("%1 %2").arg(samePointer).arg(onPool);
        });
    // result() would run a task still queued on the waiting thread itself.
    QDeadlineTimer deadline(60000);
    // Polling leaves the task to the pool, and the deadline turns a task that is not run into a
    // failure instead of a hang.
    while (!future.isFinished() && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(future.isFinished());
    // QString formats a true bool as 1, so this text means that both checks held.
    EXPECT_EQ(future.result(), "1 1");
}
