#include "viewdecoder/memorybudget.h"

#include <unistd.h>

std::uint64_t MemoryBudget::bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t memory =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : std::uint64_t(4) << 30;
    return memory / 4 * 3;
}
