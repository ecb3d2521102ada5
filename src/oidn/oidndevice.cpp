/*
 * Lifetime and commit state are atomics, so threads may share a device without a lock.
 */
#include "oidn/oidndevice.h"

void OidnDevice::retain() { m_references.fetch_add(1, std::memory_order_relaxed); }

void OidnDevice::release() {
    // fetch_sub returns the old count, so 1 marks the last reference; acq_rel makes other threads'
    // earlier writes visible before the delete.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void OidnDevice::commit() { m_committed.store(true); }

bool OidnDevice::isCommitted() const { return m_committed.load(); }

OidnErrorSlot& OidnDevice::errors() { return m_errors; }
