#pragma once

#include "common/status.h"

#include <QObject>

#include <atomic>

// Progress and cancellation channel shared by pointer between a job and its
// observers. setStatus may be called from any thread; interrupt from the GUI
// thread. Cancellation is cooperative: jobs poll isInterrupted().
class StatusController final : public QObject {
    Q_OBJECT
public:
    StatusController();

    void setStatus(const Status& status);
    void interrupt();
    bool isInterrupted() const;
    void reset();

signals:
    void status(Status status);
    void interrupted();

private:
    std::atomic<bool> m_interrupted{false};
};
