#include "common/staggeredrunner.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cmath>

namespace ThreadUtils::impl {

std::shared_ptr<StaggeredRunner> StaggeredRunner::create(std::shared_ptr<StatusController> controller,
                                                         int maxThreadCount) {
    // The deleter defers to the event loop of the runner's thread; shared_ptr
    // also calls it when allocating the control block fails.
    return std::shared_ptr<StaggeredRunner>(new StaggeredRunner(std::move(controller), maxThreadCount),
                                            [](StaggeredRunner* runner) { runner->deleteLater(); });
}

StaggeredRunner::StaggeredRunner(std::shared_ptr<StatusController> controller, int maxThreadCount)
    : QObject(nullptr)
    , m_controller(std::move(controller)) {
    m_pool.setMaxThreadCount(maxThreadCount > 0 ? maxThreadCount : defaultThreadCount());
    if (m_controller)
        connect(m_controller.get(), &StatusController::interrupted, this, &StaggeredRunner::onInterrupted,
                Qt::DirectConnection);
}

StaggeredRunner::~StaggeredRunner() = default;

int StaggeredRunner::threadCountFor(int idealThreadCount) {
    return std::max(1, static_cast<int>(std::lround(0.75 * idealThreadCount)));
}

int StaggeredRunner::defaultThreadCount() { return threadCountFor(QThread::idealThreadCount()); }

int StaggeredRunner::maxThreadCount() const { return m_pool.maxThreadCount(); }

bool StaggeredRunner::isInterrupted() const { return m_controller && m_controller->isInterrupted(); }

std::int64_t StaggeredRunner::staggerInterval(std::int64_t meanDuration) const {
    return meanDuration / maxThreadCount();
}

bool StaggeredRunner::waitInterruptible(unsigned long milliseconds) const {
    QDeadlineTimer deadline(static_cast<qint64>(milliseconds));
    QMutexLocker lock(&m_waitMutex);
    while (!isInterrupted()) {
        if (deadline.hasExpired())
            return true;
        m_waitCondition.wait(&m_waitMutex, deadline);
    }
    return false;
}

void StaggeredRunner::onInterrupted() {
    // Taking each lock before waking means a waiter is either already waiting
    // or will see the flag when it next checks: no wake-up is lost.
    {
        QMutexLocker lock(&m_waitMutex);
        m_waitCondition.wakeAll();
    }
    QMutexLocker lock(&m_freeMutex);
    m_freeCondition.wakeAll();
}

void StaggeredRunner::reservePlace() {
    QMutexLocker lock(&m_freeMutex);
    ++m_running;
}

bool StaggeredRunner::reserveFreePlace() {
    QMutexLocker lock(&m_freeMutex);
    const int maximum = maxThreadCount();
    while (m_running >= maximum) {
        if (isInterrupted()) {
            qDebug() << "[StaggeredRunner] Cancelled while waiting for thread availability";
            return false;
        }
        qDebug() << "[StaggeredRunner] Pool full (" << m_running << "/" << maximum
                 << "), waiting for thread to become available...";
        m_freeCondition.wait(&m_freeMutex);
    }
    ++m_running;
    return true;
}

void StaggeredRunner::releasePlace() {
    // The place is given back before the scheduler wakes, so it never waits
    // for a pool thread that is about to become free.
    QMutexLocker lock(&m_freeMutex);
    --m_running;
    m_freeCondition.wakeAll();
}

} // namespace ThreadUtils::impl
