#pragma once

#include <QThread>
#include <QThreadPool>

#include <algorithm>

// Gives the global thread pool a size for the life of a test and puts the old
// one back: one thread for single-threaded reference runs, several for parallel
// runs even on a machine with few cores. Both ways it first waits for the pool's
// work and ends its threads: a pool resized while tasks of an earlier test still
// run or expire can count threads as active that are not, and then refuses
// tryStart() or leaves a queued task waiting.
class GlobalPoolSize final {
public:
    explicit GlobalPoolSize(int threads)
        : m_previous(QThreadPool::globalInstance()->maxThreadCount()) {
        settle();
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~GlobalPoolSize() {
        settle();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previous);
    }
    GlobalPoolSize(const GlobalPoolSize&) = delete;
    GlobalPoolSize& operator=(const GlobalPoolSize&) = delete;

    // At least eight, so that several bands run at once wherever the test runs.
    static int parallel() { return std::max(8, QThread::idealThreadCount()); }

private:
    static void settle() { QThreadPool::globalInstance()->waitForDone(60000); }

    int m_previous;
};
