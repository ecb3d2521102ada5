#pragma once

#include <QMutex>
#include <QObject>

#include <functional>

// Hands work from pool threads to the GUI thread through a target that may be
// destroyed at any time: the target detaches first, under the same lock, so a
// late post is dropped instead of touching a deleted object. Any thread.
class BatchHandOver final {
public:
    explicit BatchHandOver(QObject* target);

    // Queues the call on the target's thread; false once detached.
    bool post(std::function<void()> call);
    void detach();

private:
    QMutex m_mutex;
    QObject* m_target;
};
