#pragma once

#include <cstdint>
#include <memory>

class MemoryCounter;

// The process's one budget for pixels in memory: every reservation of
// pixels (BudgetReservation), the print's and the window's alike, draws on
// one counter against one limit. A library that keeps pixels counted by
// itself hands its counter over at start-up, so that its pixels and the
// reservations add up against the same limit.
class MemoryBudget {
public:
    // The limit reservations draw against: the counter's.
    static std::uint64_t bytes();
    // The limit a process starts with: three quarters of the machine's
    // memory, less what the process held in memory when first asked.
    static std::uint64_t defaultBytes();

    // The counter reservations draw on now; at first one of the budget's
    // own, with the default limit.
    static std::shared_ptr<MemoryCounter> counter();
    // From now on reservations draw on counter, with the limit it has; those
    // held release what they took to the counter that granted them.
    static void setCounter(std::shared_ptr<MemoryCounter> counter);
};
