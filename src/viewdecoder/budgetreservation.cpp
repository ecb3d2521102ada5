#include "viewdecoder/budgetreservation.h"

#include "viewdecoder/memorybudget.h"
#include "viewdecoder/memorycounter.h"

BudgetReservation::BudgetReservation(std::uint64_t bytes)
    : m_counter(MemoryBudget::counter())
    , m_bytes(bytes)
    , m_granted(m_counter->acquire(bytes)) {}

BudgetReservation::~BudgetReservation() {
    if (m_granted)
        m_counter->release(m_bytes);
}
