/*
 * Helpers for tests of background jobs: holding the global thread pool so that a job stays queued,
 * waiting until no job runs, and finding a button by its text.
 */
#pragma once

#include "support/waituntil.h"
#include "tessaloom/actions/runningjobs.h"

#include <QFuture>
#include <QList>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent>

#include <gtest/gtest.h>

// Keeps every thread of the global pool busy until released, so that a job
// started meanwhile waits to begin.
class BusyPool {
public:
    BusyPool() {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            m_blockers.append(QtConcurrent::run([this] {
                // The constructor waits for one of these from each blocker, so a job started after
                // it finds no free thread.
                m_started.release();
                m_release.acquire();
            }));
        if (!m_started.tryAcquire(threads, 30000))
            ADD_FAILURE() << "the pool's threads did not all start";
    }
    ~BusyPool() { release(); }
    void release() {
        // Releases just what is still owed, as the destructor calls this again: with 4 blockers a
        // second call releases 4 - 4 = 0.
        m_release.release(static_cast<int>(m_blockers.size()) - m_released);
        m_released = static_cast<int>(m_blockers.size());
        for (QFuture<void>& blocker : m_blockers)
            blocker.waitForFinished();
    }

private:
    QSemaphore m_started;
    QSemaphore m_release;
    QList<QFuture<void>> m_blockers;
    int m_released = 0;
};

inline void waitForJobs() {
    EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
        << "waiting for the running jobs to end";
}

inline QPushButton* buttonOf(const QWidget& window, const QString& text) {
    // The mnemonic mark is dropped before comparing, so "&Cancel" matches "Cancel".
    for (auto* button : window.findChildren<QPushButton*>())
        if (button->text().remove('&') == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}
