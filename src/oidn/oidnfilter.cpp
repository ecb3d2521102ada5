/*
 * Collects images and settings, validates them in commit() and runs the denoiser in execute().
 * Changing an image or the srgb flag withdraws the commit, so execute() works only on a checked
 * combination. Pixels go from the color image into a float copy, through the denoiser in sRGB
 * encoding, and into the output image at the end. Failures are recorded in the device's error slot
 * rather than returned.
 */
#include "oidn/oidnfilter.h"

#include "oidn/nlmeansdenoiser.h"
#include "oidn/oidndevice.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// The sRGB decoding curve, linear near black and a power above; 0.5 becomes about 0.214, and
// linearToSrgb takes that back to 0.5.
float srgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

float linearToSrgb(float v) {
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Non-finite values become 0 and the rest are clamped to the range the filter
// accepts, so that nothing undefined reaches the output.
void sanitize(std::vector<float>& rgb) {
    // Finiteness is tested first because clamp would let NaN through; infinity becomes 0 as well,
    // not 1.
    for (float& v : rgb)
        v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

OidnFilter::OidnFilter(OidnDevice& device)
    : m_device(device) {
    // Keeps the device alive for fail(), even after the caller has released it; the destructor
    // gives the reference back.
    m_device.retain();
}

OidnFilter::~OidnFilter() { m_device.release(); }

void OidnFilter::retain() { m_references.fetch_add(1, std::memory_order_relaxed); }

void OidnFilter::release() {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

OidnDevice& OidnFilter::device() const { return m_device; }

std::optional<OidnImage>* OidnFilter::imageSlot(std::string_view name) {
    if (name == "color")
        return &m_color;
    if (name == "output")
        return &m_output;
    return nullptr;
}

void OidnFilter::fail(OIDNError error, const std::string& message) const {
    m_device.errors().record(error, message);
}

void OidnFilter::setImage(std::string_view name, const OidnImage& image) {
    std::optional<OidnImage>* slot = imageSlot(name);
    if (!slot)
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "unknown filter image \"" + std::string(name) + "\"");
    *slot = image;
    // Reached only for a known name, so a rejected call leaves the earlier commit in force.
    m_committed = false;
}

void OidnFilter::unsetImage(std::string_view name) {
    std::optional<OidnImage>* slot = imageSlot(name);
    if (!slot)
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "unknown filter image \"" + std::string(name) + "\"");
    slot->reset();
    m_committed = false;
}

void OidnFilter::setBool(std::string_view name, bool value) {
    if (name != "srgb")
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "unknown filter parameter \"" + std::string(name) + "\"");
    m_srgb = value;
    m_committed = false;
}

bool OidnFilter::getBool(std::string_view name) const {
    if (name != "srgb") {
        fail(OIDN_ERROR_INVALID_ARGUMENT, "unknown filter parameter \"" + std::string(name) + "\"");
        return false;
    }
    return m_srgb;
}

void OidnFilter::setProgressMonitor(OIDNProgressMonitorFunction function, void* userPtr) {
    // The monitor is no part of what commit() checks, so changing it needs no new commit.
    m_monitor = function;
    m_monitorUserPtr = userPtr;
}

void OidnFilter::commit() {
    // Cleared first, so each early return below leaves the filter uncommitted, even if an earlier
    // commit had succeeded.
    m_committed = false;
    if (!m_color)
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "the color image is not set");
    if (!m_output)
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "the output image is not set");
    if (const std::string problem = m_color->problem(); !problem.empty())
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "color: " + problem);
    if (const std::string problem = m_output->problem(); !problem.empty())
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "output: " + problem);
    // Compared last, once both images are set and have no problem of their own. execute() relies
    // on it, since it writes a buffer of the color image's size to the output.
    if (!m_color->sameSize(*m_output))
        return fail(OIDN_ERROR_INVALID_ARGUMENT, "the color and output images differ in size");
    m_committed = true;
}

bool OidnFilter::reportProgress(double done) const {
    // Without a monitor the answer is true, so the run goes on to its end.
    return !m_monitor || m_monitor(m_monitorUserPtr, std::clamp(done, 0.0, 1.0));
}

void OidnFilter::execute() {
    if (!m_committed)
        return fail(OIDN_ERROR_INVALID_OPERATION, "the filter is not committed");
    // Work on a copy: input and output may be the same memory, and a cancelled
    // run must leave the output untouched.
    std::vector<float> rgb = m_color->read();
    sanitize(rgb);
    // The denoiser expects display-encoded values, so linear input is encoded here and decoded
    // again after it. This follows sanitize() because the power of a negative number would be NaN.
    if (!m_srgb)
        std::ranges::transform(rgb, rgb.begin(), linearToSrgb);
    const bool finished = NlMeansDenoiser::denoise(rgb, m_color->width(), m_color->height(),
                                                   [this](double done) { return reportProgress(done); });
    // A monitor that returns false at the final 1.0 also cancels, and the finished result is
    // discarded.
    if (!finished)
        return fail(OIDN_ERROR_CANCELLED, "execution was cancelled");
    if (!m_srgb)
        std::ranges::transform(rgb, rgb.begin(), srgbToLinear);
    m_output->write(rgb);
}
