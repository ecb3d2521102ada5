#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <memory>

class StatusController;

// The long jobs still running on the pool, so that the window can stop them
// and wait before it goes away with what they use. GUI thread only.
class RunningJobs final : public QObject {
    Q_OBJECT
public:
    static RunningJobs& instance();

    // Tracks the job until its future ends; interruptAll interrupts its controllers.
    void add(const QFuture<void>& future, QList<std::shared_ptr<StatusController>> controllers);
    int count() const { return static_cast<int>(m_jobs.size()); }
    void interruptAll();

signals:
    void allFinished();

private:
    struct Job {
        QFutureWatcher<void>* watcher;
        QList<std::shared_ptr<StatusController>> controllers;
    };

    void remove(QFutureWatcher<void>* watcher);

    QList<Job> m_jobs;
};
