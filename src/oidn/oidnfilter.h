#pragma once

#include "oidn/oidnimage.h"

#include <OpenImageDenoise/oidn.h>

#include <atomic>
#include <optional>
#include <string_view>

class OidnDevice;

// The "RT" filter: denoises the shared "color" image into the shared "output"
// image. Holds a reference to its device, to which it reports every error.
// Reference counted; set up and run from one thread at a time.
class OidnFilter final {
public:
    explicit OidnFilter(OidnDevice& device);
    OidnFilter(const OidnFilter&) = delete;
    OidnFilter& operator=(const OidnFilter&) = delete;

    void retain();
    void release();

    OidnDevice& device() const;

    void setImage(std::string_view name, const OidnImage& image);
    void unsetImage(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setProgressMonitor(OIDNProgressMonitorFunction function, void* userPtr);

    void commit();
    // On failure or cancellation the output is left as it was.
    void execute();

private:
    ~OidnFilter();

    std::optional<OidnImage>* imageSlot(std::string_view name);
    void fail(OIDNError error, const std::string& message) const;
    bool reportProgress(double done) const;

    std::atomic<int> m_references{1};
    OidnDevice& m_device;
    std::optional<OidnImage> m_color;
    std::optional<OidnImage> m_output;
    bool m_srgb = false;
    bool m_committed = false;
    OIDNProgressMonitorFunction m_monitor = nullptr;
    void* m_monitorUserPtr = nullptr;
};
