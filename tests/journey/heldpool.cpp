/*
 * Queues one waiting task per pool thread; release() adds that many permits, then zeroes the count
 * so repeating it adds none.
 */
#include "journey/heldpool.h"

#include <QSemaphore>
#include <QThreadPool>

HeldPool::HeldPool(QThreadPool& pool)
    : m_gate(std::make_shared<QSemaphore>())
    , m_threads(pool.maxThreadCount()) {
    for (int i = 0; i < m_threads; ++i)
        pool.start([gate = m_gate] { gate->acquire(); });
}

HeldPool::~HeldPool() { release(); }

void HeldPool::release() {
    m_gate->release(m_threads);
    m_threads = 0;
}
