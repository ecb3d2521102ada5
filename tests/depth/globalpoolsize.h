#pragma once

#include <QThread>
#include <QThreadPool>

#include <algorithm>

// Gives the global thread pool a size for the life of a test and puts the old
// one back: one thread for single-threaded reference runs, several for parallel
// runs even on a machine with few cores.
class GlobalPoolSize final {
public:
    explicit GlobalPoolSize(int threads)
        : m_previous(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~GlobalPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_previous); }
    GlobalPoolSize(const GlobalPoolSize&) = delete;
    GlobalPoolSize& operator=(const GlobalPoolSize&) = delete;

    // At least eight, so that several bands run at once wherever the test runs.
    static int parallel() { return std::max(8, QThread::idealThreadCount()); }

private:
    int m_previous;
};
