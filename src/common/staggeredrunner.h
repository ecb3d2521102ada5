#pragma once

#include "common/statuscontroller.h"

#include <QDebug>
#include <QFuture>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>

namespace ThreadUtils::impl {

// Runs one function over a list of items on a pool of its own. Item 0 runs
// alone on a thread of the global pool to learn how long an item takes; later
// items start spaced by a fraction of the recent mean duration and never more
// than the pool holds, so that they do not all compete for memory at once.
//
// Made only through create(); the shared pointer's deleter hands the runner to
// deleteLater(), so it is destroyed on its own (GUI) thread even when the last
// reference goes away on a pool thread. Every started task holds a reference.
class StaggeredRunner final : public QObject, public std::enable_shared_from_this<StaggeredRunner> {
    Q_OBJECT
public:
    // maxThreadCount 0 picks defaultThreadCount().
    static std::shared_ptr<StaggeredRunner> create(std::shared_ptr<StatusController> controller,
                                                   int maxThreadCount = 0);
    ~StaggeredRunner() override;

    // Three quarters of the logical processors, rounded, at least one.
    static int threadCountFor(int idealThreadCount);
    static int defaultThreadCount();
    int maxThreadCount() const;

    // Called on the GUI thread; returns at once. The future's progress counts
    // finished items; it holds the results in item order, or ends cancelled
    // without a result when the controller was interrupted.
    template <typename T, typename R>
    QFuture<QList<R>> run(const QList<T>& items,
                          std::function<R(const T&, std::shared_ptr<StatusController>)> fn);

    // Waits up to the given time; false as soon as the controller is interrupted.
    bool waitInterruptible(unsigned long milliseconds) const;
    // Wakes both waits so they re-check the controller.
    void onInterrupted();

private:
    // Durations of the last few finished items, in whole milliseconds.
    class DurationWindow {
    public:
        explicit DurationWindow(std::size_t capacity)
            : m_capacity(capacity) {}
        void add(std::int64_t milliseconds) {
            QMutexLocker lock(&m_mutex);
            m_durations.push_back(milliseconds);
            if (m_durations.size() > m_capacity)
                m_durations.pop_front();
        }
        std::int64_t mean() const {
            QMutexLocker lock(&m_mutex);
            if (m_durations.empty())
                return 0;
            const std::int64_t sum = std::accumulate(m_durations.begin(), m_durations.end(), std::int64_t{0});
            return sum / static_cast<std::int64_t>(m_durations.size());
        }

    private:
        mutable QMutex m_mutex;
        std::deque<std::int64_t> m_durations;
        std::size_t m_capacity;
    };

    // Everything one call of run() needs; shared by the scheduling task and the items.
    template <typename T, typename R> struct Batch {
        Batch(const QList<T>& input, std::function<R(const T&, std::shared_ptr<StatusController>)> function,
              std::size_t windowCapacity)
            : items(input)
            , fn(std::move(function))
            , results(input.size())
            , entries(results.data())
            , window(windowCapacity) {}
        const QList<T> items;
        const std::function<R(const T&, std::shared_ptr<StatusController>)> fn;
        QList<R> results;
        R* entries; // each item writes only its own entry; the list is never resized
        std::atomic<qsizetype> completed{0};
        DurationWindow window;
        QPromise<QList<R>> promise;
    };

    StaggeredRunner(std::shared_ptr<StatusController> controller, int maxThreadCount);

    bool isInterrupted() const;
    std::int64_t staggerInterval(std::int64_t meanDuration) const;
    // Reserves a running place without looking at the pool (item 1).
    void reservePlace();
    // Blocks until fewer than the maximum items run and reserves a place;
    // false when the controller was interrupted meanwhile.
    bool reserveFreePlace();
    void releasePlace();

    template <typename T, typename R> void schedule(const std::shared_ptr<Batch<T, R>>& shared);
    template <typename T, typename R> void runItem(Batch<T, R>& batch, qsizetype index);
    template <typename T, typename R> void submit(const std::shared_ptr<Batch<T, R>>& batch, qsizetype index);
    template <typename T, typename R> void finishCancelled(Batch<T, R>& batch);

    // Destroyed in reverse order: the pool first, which waits for its tasks.
    std::shared_ptr<StatusController> m_controller;
    mutable QMutex m_waitMutex;
    mutable QWaitCondition m_waitCondition;
    QMutex m_freeMutex;
    QWaitCondition m_freeCondition;
    int m_running = 0; // items submitted and not yet finished, under m_freeMutex
    QThreadPool m_pool;
};

template <typename T, typename R>
QFuture<QList<R>> StaggeredRunner::run(const QList<T>& items,
                                       std::function<R(const T&, std::shared_ptr<StatusController>)> fn) {
    if (items.isEmpty())
        return QtFuture::makeReadyValueFuture(QList<R>{});
    auto batch =
        std::make_shared<Batch<T, R>>(items, std::move(fn), static_cast<std::size_t>(maxThreadCount()));
    batch->promise.setProgressRange(0, static_cast<int>(items.size()));
    batch->promise.start();
    QFuture<QList<R>> future = batch->promise.future();
    std::shared_ptr<StaggeredRunner> self = shared_from_this();
    QThreadPool::globalInstance()->start([self, batch] { self->schedule(batch); });
    return future;
}

template <typename T, typename R> void StaggeredRunner::schedule(const std::shared_ptr<Batch<T, R>>& shared) {
    Batch<T, R>& batch = *shared;
    const qsizetype count = batch.items.size();
    qDebug() << "[StaggeredRunner] Processing task 0 synchronously (total:" << count << ")";
    runItem(batch, 0);
    if (count == 1 || isInterrupted()) {
        if (isInterrupted()) {
            batch.promise.future().cancel();
            m_pool.waitForDone();
        } else if (!batch.promise.isCanceled()) {
            batch.promise.addResult(batch.results);
        }
        batch.promise.finish();
        return;
    }

    const int threads = maxThreadCount();
    qDebug() << "[StaggeredRunner] Submitting task 1 immediately (threadCount:" << threads
             << ", initial interval:" << batch.window.mean() / threads << "ms)";
    reservePlace();
    submit(shared, 1);

    for (qsizetype i = 2; i < count; ++i) {
        if (isInterrupted()) {
            qDebug() << "[StaggeredRunner] Cancelled before task" << i;
            finishCancelled(batch);
            return;
        }
        const std::int64_t interval = staggerInterval(batch.window.mean());
        if (interval > 0) {
            qDebug() << "[StaggeredRunner] Waiting" << interval << "ms before task" << i;
            if (!waitInterruptible(static_cast<unsigned long>(interval))) {
                qDebug() << "[StaggeredRunner] Cancelled during wait before task" << i;
                finishCancelled(batch);
                return;
            }
        }
        if (!reserveFreePlace()) {
            finishCancelled(batch);
            return;
        }
        qDebug() << "[StaggeredRunner] Submitting task" << i << "(pool:" << m_pool.activeThreadCount() << "/"
                 << threads << ")";
        submit(shared, i);
    }

    qDebug() << "[StaggeredRunner] All tasks submitted, waiting for completion...";
    m_pool.waitForDone();
    const bool interrupted = isInterrupted();
    qDebug() << "[StaggeredRunner] Pool finished. Cancelled?" << interrupted;
    if (interrupted) {
        batch.promise.future().cancel();
    } else {
        qDebug() << "[StaggeredRunner] Adding results to promise (count:" << count << ")";
        if (!batch.promise.isCanceled())
            batch.promise.addResult(batch.results);
    }
    qDebug() << "[StaggeredRunner] Finishing promise";
    batch.promise.finish();
    qDebug() << "[StaggeredRunner] Manager task complete";
}

template <typename T, typename R> void StaggeredRunner::runItem(Batch<T, R>& batch, qsizetype index) {
    qDebug() << "[StaggeredRunner] Task" << index << "STARTED at thread" << QThread::currentThreadId();
    const auto start = std::chrono::steady_clock::now();
    R result = batch.fn(batch.items[index], m_controller);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::int64_t milliseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000;
    batch.entries[index] = std::move(result);
    batch.window.add(milliseconds);
    const qsizetype done = ++batch.completed;
    batch.promise.setProgressValue(static_cast<int>(done));
    qDebug() << "[StaggeredRunner] Task" << index << "FINISHED - duration:" << milliseconds
             << "ms, completed:" << done << "/" << batch.items.size();
}

template <typename T, typename R>
void StaggeredRunner::submit(const std::shared_ptr<Batch<T, R>>& batch, qsizetype index) {
    std::shared_ptr<StaggeredRunner> self = shared_from_this();
    m_pool.start([self, batch, index] {
        self->runItem(*batch, index);
        self->releasePlace();
    });
}

template <typename T, typename R> void StaggeredRunner::finishCancelled(Batch<T, R>& batch) {
    batch.promise.future().cancel();
    m_pool.waitForDone();
    batch.promise.finish();
}

} // namespace ThreadUtils::impl
