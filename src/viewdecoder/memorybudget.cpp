/*
 * Works out how much memory pixels may take and holds the counter that enforces it. The limit
 * comes from physical memory and the resident size, and goes into an AtomicMemoryCounter made on
 * first use. Reading and replacing the counter both go through the mutex in CounterInUse.
 */
#include "viewdecoder/memorybudget.h"

#include "viewdecoder/atomicmemorycounter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
std::uint64_t machineMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize)
                                     : std::uint64_t(4) << 30;
}

// The process's resident memory; 0 when the kernel does not tell.
std::uint64_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return read && pageSize > 0 ? std::uint64_t(resident) * std::uint64_t(pageSize) : 0;
}

struct CounterInUse {
    std::mutex mutex;
    std::shared_ptr<MemoryCounter> counter;
};

CounterInUse& inUse() {
    static CounterInUse current{{}, std::make_shared<AtomicMemoryCounter>(MemoryBudget::defaultBytes())};
    return current;
}
} // namespace

std::uint64_t MemoryBudget::defaultBytes() {
    static const std::uint64_t bytes = [] {
        // With 16 GiB the share is 12 GiB: a process holding 1 GiB gets 11, one holding 10 GiB
        // gets 6. The static keeps the first result for good.
        const std::uint64_t share = machineMemory() / 4 * 3;
        // Never less than half the share, whatever the process held already.
        return share - std::min(residentBytes(), share / 2);
    }();
    return bytes;
}

std::uint64_t MemoryBudget::bytes() { return counter()->limit(); }

std::shared_ptr<MemoryCounter> MemoryBudget::counter() {
    CounterInUse& current = inUse();
    std::lock_guard lock(current.mutex);
    // The caller gets its own reference, so the counter outlives a setCounter that comes while it
    // is in use.
    return current.counter;
}

void MemoryBudget::setCounter(std::shared_ptr<MemoryCounter> counter) {
    CounterInUse& current = inUse();
    std::lock_guard lock(current.mutex);
    current.counter = std::move(counter);
}
