#include "depth/bandrunner.h"

#include "depth/globalpoolsize.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <vector>

namespace {
struct BandRun {
    bool finished = false;
    std::vector<int> timesRun; // per item
    std::vector<int> progress;
};

BandRun countItems(int total, int bandSize, int stopAtItem = -1) {
    BandRun run;
    std::vector<std::atomic<int>> counts(std::size_t(std::max(total, 0)));
    run.finished = BandRunner::run(
        total, bandSize,
        [&](int begin, int end) {
            for (int item = begin; item < end; ++item)
                ++counts[std::size_t(item)];
            return !(begin <= stopAtItem && stopAtItem < end);
        },
        [&](int done) {
            run.progress.push_back(done);
            return true;
        });
    for (const std::atomic<int>& count : counts)
        run.timesRun.push_back(count.load());
    return run;
}

TEST(BandRunnerTest, RunsEveryItemOnceAndCountsThemUp) {
    struct Case {
        int total, bandSize, threads;
    };
    // No items, one item, fewer bands than threads, a last band cut short.
    const Case cases[] = {{0, 4, 4}, {1, 8, 4}, {5, 1, 16}, {10, 3, 1}, {10, 3, 8}, {1000, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.total << " items, bands of " << c.bandSize << ", " << c.threads << " threads");
        GlobalPoolSize pool(c.threads);
        const BandRun run = countItems(c.total, c.bandSize);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.timesRun, std::vector<int>(std::size_t(c.total), 1));
        ASSERT_FALSE(run.progress.empty());
        EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
        EXPECT_EQ(run.progress.back(), c.total);
    }
}

TEST(BandRunnerTest, TakesFreeThreadsOfTheGlobalPool) {
    GlobalPoolSize pool(4);
    QMutex mutex;
    std::set<Qt::HANDLE> threads;
    QSemaphore secondThread;
    const bool finished = BandRunner::run(8, 1, [&](int begin, int) {
        {
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThreadId());
            if (threads.size() == 2)
                secondThread.release(8);
        }
        // The first bands wait for a band on another thread; a bounded wait, so
        // that a runner on one thread fails the test instead of hanging it.
        if (begin < 2)
            secondThread.tryAcquire(1, 10000);
        return true;
    });
    EXPECT_TRUE(finished);
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), 4u);
}

// The runner inside a task of a pool of one thread: no helper can start, so the
// calling thread does every band instead of waiting for a queued task.
TEST(BandRunnerTest, FinishesOnThePoolsOnlyThread) {
    GlobalPoolSize pool(1);
    QFuture<BandRun> future =
        QtConcurrent::run(QThreadPool::globalInstance(), [] { return countItems(100, 3); });
    QDeadlineTimer deadline(60000);
    while (!future.isFinished() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(future.isFinished()) << "the runner waits on the pool it runs in";
    EXPECT_TRUE(future.result().finished);
    EXPECT_EQ(future.result().timesRun, std::vector<int>(100, 1));
}

TEST(BandRunnerTest, NoBandStartsAfterAStop) {
    GlobalPoolSize pool(1);
    // The band of items 6 to 8 stops the run: its own items ran, later ones not.
    const BandRun stoppedByBand = countItems(20, 3, 7);
    EXPECT_FALSE(stoppedByBand.finished);
    std::vector<int> expected(20, 0);
    std::fill(expected.begin(), expected.begin() + 9, 1);
    EXPECT_EQ(stoppedByBand.timesRun, expected);

    int ran = 0;
    const bool finished = BandRunner::run(
        20, 2,
        [&](int, int) {
            ++ran;
            return true;
        },
        [](int done) { return done < 6; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(ran, 3);

    // With several threads a stop still fails the run.
    GlobalPoolSize parallel(GlobalPoolSize::parallel());
    EXPECT_FALSE(countItems(2000, 1, 0).finished);
}

TEST(BandRunnerTest, ABandsExceptionReachesTheCallerAfterTheRunningBands) {
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        GlobalPoolSize pool(threads);
        std::atomic<int> running{0};
        std::atomic<int> runningAtEnd{-1};
        EXPECT_THROW(
            {
                try {
                    BandRunner::run(40, 1, [&](int begin, int) {
                        ++running;
                        QThread::msleep(1);
                        --running;
                        if (begin == 2)
                            throw std::runtime_error("band failed");
                        return true;
                    });
                } catch (...) {
                    runningAtEnd = running.load();
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_EQ(runningAtEnd.load(), 0);
    }
}
} // namespace
