#pragma once

#include "oidn/oidnerrorslot.h"

#include <atomic>

// A CPU device: the owner of the error state its filters report to.
// Reference counted; the last release deletes it.
class OidnDevice final {
public:
    OidnDevice() = default;
    OidnDevice(const OidnDevice&) = delete;
    OidnDevice& operator=(const OidnDevice&) = delete;

    void retain();
    void release();

    void commit();
    bool isCommitted() const;

    OidnErrorSlot& errors();

private:
    ~OidnDevice() = default;

    std::atomic<int> m_references{1};
    std::atomic<bool> m_committed{false};
    OidnErrorSlot m_errors;
};
