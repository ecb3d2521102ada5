/*
 * Connects to a controller's status signal and appends each status to a list that tests can read
 * as a whole, as values or as descriptions. The direct connection makes the slot run inside the
 * emitting call, so the status is stored before the sender goes on.
 */
#pragma once

#include "common/status.h"
#include "common/statuscontroller.h"

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>
#include <vector>

// Keeps every status a controller sends, from whichever thread; an optional hook
// runs on the sending thread right after each one (for instance to interrupt).
class StatusRecorder final {
public:
    explicit StatusRecorder(const std::shared_ptr<StatusController>& controller) {
        m_connection = QObject::connect(
            controller.get(), &StatusController::status, controller.get(),
            [this](const Status& status) {
                {
                    QMutexLocker locker(&m_mutex);
                    m_statuses.push_back(status);
                }
                // The lock is already released here, so a hook may call statuses() or values()
                // without locking the non-recursive mutex twice.
                if (m_hook)
                    m_hook(status);
            },
            Qt::DirectConnection);
    }

    // The lambda captures this, so the connection must not outlive the recorder.
    ~StatusRecorder() { QObject::disconnect(m_connection); }
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;

    // The mutex does not cover m_hook, so set it before work that sends statuses begins.
    void onStatus(std::function<void(const Status&)> hook) { m_hook = std::move(hook); }

    std::vector<Status> statuses() const {
        QMutexLocker locker(&m_mutex);
        return m_statuses;
    }

    std::vector<int> values() const {
        std::vector<int> result;
        for (const Status& status : statuses())
            result.push_back(status.getValue());
        return result;
    }

    std::vector<QString> descriptions() const {
        std::vector<QString> result;
        for (const Status& status : statuses())
            result.push_back(status.getDescription());
        return result;
    }

private:
    QMetaObject::Connection m_connection;
    mutable QMutex m_mutex;
    std::vector<Status> m_statuses;
    std::function<void(const Status&)> m_hook;
};
