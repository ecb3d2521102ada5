#pragma once

#include <cstdint>

// Counts the bytes of pixels the process holds in memory against one limit.
// The process has one in use at a time (MemoryBudget::counter). Thread-safe.
class MemoryCounter {
public:
    virtual ~MemoryCounter() = default;

    // Counts bytes more when the count stays within the limit; when it would
    // not, counts nothing and returns false.
    virtual bool acquire(std::uint64_t bytes) = 0;
    virtual void release(std::uint64_t bytes) = 0;
    // Bytes counted now.
    virtual std::uint64_t held() const = 0;
    virtual std::uint64_t limit() const = 0;
    virtual void setLimit(std::uint64_t bytes) = 0;
};
