#include "tessaloom/actions/runningjobs.h"

#include "common/statuscontroller.h"

RunningJobs& RunningJobs::instance() {
    static RunningJobs jobs;
    return jobs;
}

void RunningJobs::add(const QFuture<void>& future, QList<std::shared_ptr<StatusController>> controllers) {
    auto* watcher = new QFutureWatcher<void>(this);
    m_jobs.append({watcher, std::move(controllers)});
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] { remove(watcher); });
    watcher->setFuture(future);
}

void RunningJobs::interruptAll() {
    for (const Job& job : m_jobs) {
        for (const auto& controller : job.controllers)
            controller->interrupt();
    }
}

void RunningJobs::remove(QFutureWatcher<void>* watcher) {
    m_jobs.removeIf([watcher](const Job& job) { return job.watcher == watcher; });
    watcher->deleteLater();
    if (m_jobs.isEmpty())
        emit allFinished();
}
