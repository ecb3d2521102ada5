#pragma once

#include <OpenImageDenoise/oidn.h>

#include <mutex>
#include <string>

// The error state of a device (or of a thread, for calls without a device):
// the first error since the last query. Any thread may record or query.
class OidnErrorSlot final {
public:
    // Keeps the first error; later ones are dropped until the next take.
    void record(OIDNError error, const std::string& message);
    // Returns the kept error and clears it. The message pointer (null without
    // an error) stays valid until the next take.
    OIDNError take(const char** outMessage);

    // The slot of the calling thread.
    static OidnErrorSlot& forThread();

private:
    std::mutex m_mutex;
    OIDNError m_error = OIDN_ERROR_NONE;
    std::string m_message;
    std::string m_taken;
};
