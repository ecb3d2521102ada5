#include "viewdecoder/budgetreservation.h"

#include "viewdecoder/memorybudget.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t>& reserved() {
    static std::atomic<std::uint64_t> bytes{0};
    return bytes;
}
} // namespace

BudgetReservation::BudgetReservation(std::uint64_t bytes)
    : m_bytes(bytes)
    , m_granted(false) {
    static const std::uint64_t budget = MemoryBudget::bytes();
    std::uint64_t held = reserved().load();
    while (bytes <= budget && held <= budget - bytes) {
        if (reserved().compare_exchange_weak(held, held + bytes)) {
            m_granted = true;
            return;
        }
    }
}

BudgetReservation::~BudgetReservation() {
    if (m_granted)
        reserved().fetch_sub(m_bytes);
}
