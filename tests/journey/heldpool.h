#pragma once

#include <memory>

class QSemaphore;
class QThreadPool;

// Keeps every thread of a pool waiting until released, so that a job started
// meanwhile waits for its turn as behind a long print. Each held task owns a
// share of the gate it waits on: one that starts only after the release, even
// after this object is gone, finds the gate open.
class HeldPool final {
public:
    explicit HeldPool(QThreadPool& pool);
    ~HeldPool();
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release();

private:
    std::shared_ptr<QSemaphore> m_gate;
    int m_threads = 0;
};
