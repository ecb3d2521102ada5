#pragma once

#include "viewdecoder/memorycounter.h"

#include <atomic>
#include <cstdint>

// The budget's own counter, for a process where no library keeps pixels
// counted by itself.
class AtomicMemoryCounter final : public MemoryCounter {
public:
    explicit AtomicMemoryCounter(std::uint64_t limit);

    bool acquire(std::uint64_t bytes) override;
    void release(std::uint64_t bytes) override;
    std::uint64_t held() const override { return m_held.load(); }
    std::uint64_t limit() const override { return m_limit.load(); }
    void setLimit(std::uint64_t bytes) override { m_limit.store(bytes); }

private:
    std::atomic<std::uint64_t> m_held{0};
    std::atomic<std::uint64_t> m_limit;
};
