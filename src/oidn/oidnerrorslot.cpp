/*
 * Holds one pending error under a mutex, filled by record() and emptied by take().
 */
#include "oidn/oidnerrorslot.h"

void OidnErrorSlot::record(OIDNError error, const std::string& message) {
    const std::lock_guard lock(m_mutex);
    if (m_error != OIDN_ERROR_NONE || error == OIDN_ERROR_NONE)
        return;
    m_error = error;
    m_message = message;
}

OIDNError OidnErrorSlot::take(const char** outMessage) {
    const std::lock_guard lock(m_mutex);
    const OIDNError error = m_error;
    // The text moves to its own string so that a later record(), which writes m_message, leaves
    // the returned pointer valid.
    m_taken = std::move(m_message);
    m_message.clear();
    m_error = OIDN_ERROR_NONE;
    if (outMessage)
        *outMessage = error == OIDN_ERROR_NONE ? nullptr : m_taken.c_str();
    return error;
}

OidnErrorSlot& OidnErrorSlot::forThread() {
    thread_local OidnErrorSlot slot;
    return slot;
}
