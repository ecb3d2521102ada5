#pragma once

// While it lives, the first reservation of exactly the given size throws
// std::bad_alloc, as the allocation it stands for does when the machine has
// no memory left; every other reservation goes to the counter in use before.
// Reservations made meanwhile end before it does.

#include "viewdecoder/memorybudget.h"
#include "viewdecoder/memorycounter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

class ReservationFailure final : public MemoryCounter {
public:
    explicit ReservationFailure(std::uint64_t bytes)
        : m_bytes(bytes)
        , m_previous(MemoryBudget::counter()) {
        MemoryBudget::setCounter(std::shared_ptr<MemoryCounter>(this, [](MemoryCounter*) {}));
    }
    ~ReservationFailure() override { MemoryBudget::setCounter(m_previous); }
    ReservationFailure(const ReservationFailure&) = delete;
    ReservationFailure& operator=(const ReservationFailure&) = delete;

    // True once the reservation has been asked for and has thrown.
    bool failed() const { return m_failed.load(); }

    bool acquire(std::uint64_t bytes) override {
        if (bytes == m_bytes && !m_failed.exchange(true))
            throw std::bad_alloc();
        return m_previous->acquire(bytes);
    }
    void release(std::uint64_t bytes) override { m_previous->release(bytes); }
    std::uint64_t held() const override { return m_previous->held(); }
    std::uint64_t limit() const override { return m_previous->limit(); }
    void setLimit(std::uint64_t bytes) override { m_previous->setLimit(bytes); }

private:
    const std::uint64_t m_bytes;
    const std::shared_ptr<MemoryCounter> m_previous;
    std::atomic<bool> m_failed{false};
};
