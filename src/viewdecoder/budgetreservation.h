#pragma once

#include <cstdint>
#include <memory>

class MemoryCounter;

// A share of the process's budget for pixels (MemoryBudget), held while it
// lives, so that pictures held side by side, by the print and the window
// alike, add up against one limit. It is released to the counter that
// granted it.
class BudgetReservation final {
public:
    explicit BudgetReservation(std::uint64_t bytes);
    ~BudgetReservation();
    BudgetReservation(const BudgetReservation&) = delete;
    BudgetReservation& operator=(const BudgetReservation&) = delete;

    bool isGranted() const { return m_granted; }

private:
    std::shared_ptr<MemoryCounter> m_counter;
    std::uint64_t m_bytes;
    bool m_granted;
};
