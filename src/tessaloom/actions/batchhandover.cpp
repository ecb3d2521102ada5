#include "tessaloom/actions/batchhandover.h"

#include <QMetaObject>
#include <QMutexLocker>

BatchHandOver::BatchHandOver(QObject* target)
    : m_target(target) {}

bool BatchHandOver::post(std::function<void()> call) {
    QMutexLocker lock(&m_mutex);
    if (!m_target)
        return false;
    // Pending calls are discarded with the target's posted events when it goes away.
    QMetaObject::invokeMethod(m_target, std::move(call), Qt::QueuedConnection);
    return true;
}

void BatchHandOver::detach() {
    QMutexLocker lock(&m_mutex);
    m_target = nullptr;
}
