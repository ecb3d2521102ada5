#include "viewdecoder/atomicmemorycounter.h"

AtomicMemoryCounter::AtomicMemoryCounter(std::uint64_t limit)
    : m_limit(limit) {}

bool AtomicMemoryCounter::acquire(std::uint64_t bytes) {
    const std::uint64_t limit = m_limit.load();
    std::uint64_t held = m_held.load();
    while (bytes <= limit && held <= limit - bytes)
        if (m_held.compare_exchange_weak(held, held + bytes))
            return true;
    return false;
}

void AtomicMemoryCounter::release(std::uint64_t bytes) { m_held.fetch_sub(bytes); }
