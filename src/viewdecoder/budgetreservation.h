#pragma once

#include <cstdint>

// A share of the process's picture budget (MemoryBudget::bytes), held while
// it lives, so that pictures decoded side by side add up against one limit.
class BudgetReservation final {
public:
    explicit BudgetReservation(std::uint64_t bytes);
    ~BudgetReservation();
    BudgetReservation(const BudgetReservation&) = delete;
    BudgetReservation& operator=(const BudgetReservation&) = delete;

    bool isGranted() const { return m_granted; }

private:
    std::uint64_t m_bytes;
    bool m_granted;
};
