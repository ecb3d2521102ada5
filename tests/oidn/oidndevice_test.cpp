/*
 * Checks the lifetime and error rules of the C interface for devices and filters. A device is
 * created, committed and only then asked for filters, and failures are read back through the error
 * query. That query also clears the error, so each check starts fresh after the one before it.
 * Errors without a device to hold them are read with a null handle on the calling thread.
 */
#include "oidn/floatimage.h"

#include <OpenImageDenoise/oidn.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Takes the pending error of a device (or of this thread for null).
std::pair<OIDNError, std::string> takeError(OIDNDevice device) {
    const char* message = nullptr;
    const OIDNError error = oidnGetDeviceError(device, &message);
    // A null message becomes an empty string, because a std::string must not be built from a null
    // pointer.
    return {error, message ? message : ""};
}

// The caller owns the returned device and has to release it.
OIDNDevice committedDevice() {
    OIDNDevice device = oidnNewDevice(OIDN_DEVICE_TYPE_CPU);
    oidnCommitDevice(device);
    return device;
}
} // namespace

TEST(OidnDeviceTest, OnlyTheCpuDeviceExists) {
    struct Case {
        int type;
        bool available;
    };
    // Plain integers are cast to the enum so that values such as -1 can be passed too.
    for (const Case& c : std::vector<Case>{{0, true}, {1, true}, {2, false}, {3, false}, {-1, false}}) {
        SCOPED_TRACE(c.type);
        OIDNDevice device = oidnNewDevice(static_cast<OIDNDeviceType>(c.type));
        EXPECT_EQ(device != nullptr, c.available);
        if (device) {
            oidnCommitDevice(device);
            EXPECT_EQ(takeError(device).first, OIDN_ERROR_NONE);
        } else {
            const auto [error, message] = takeError(nullptr);
            EXPECT_EQ(error, OIDN_ERROR_UNSUPPORTED_HARDWARE);
            EXPECT_FALSE(message.empty());
        }
        // Runs for the refused types as well, since releasing a null handle is allowed.
        oidnReleaseDevice(device);
    }
}

TEST(OidnDeviceTest, KeepsTheFirstErrorUntilQueried) {
    OIDNDevice device = committedDevice();
    // Two calls fail in a row without a query between them; finding this name in the message below
    // shows that the second did not replace the first.
    EXPECT_EQ(oidnNewFilter(device, "Denoise"), nullptr);
    EXPECT_EQ(oidnNewFilter(device, nullptr), nullptr);
    const auto [error, message] = takeError(device);
    EXPECT_EQ(error, OIDN_ERROR_INVALID_ARGUMENT);
    EXPECT_NE(message.find("Denoise"), std::string::npos) << message;

    // Starts as non-null text so that the check below proves the query wrote null to it.
    const char* none = "not cleared";
    EXPECT_EQ(oidnGetDeviceError(device, &none), OIDN_ERROR_NONE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(oidnGetDeviceError(device, nullptr), OIDN_ERROR_NONE);
    oidnReleaseDevice(device);
}

TEST(OidnDeviceTest, FiltersNeedACommittedDevice) {
    OIDNDevice device = oidnNewDevice(OIDN_DEVICE_TYPE_CPU);
    EXPECT_EQ(oidnNewFilter(device, "RT"), nullptr);
    // Taking the error here also clears it, so the later check sees only what follows the commit.
    EXPECT_EQ(takeError(device).first, OIDN_ERROR_INVALID_OPERATION);
    oidnCommitDevice(device);
    OIDNFilter filter = oidnNewFilter(device, "RT");
    EXPECT_NE(filter, nullptr);
    EXPECT_EQ(takeError(device).first, OIDN_ERROR_NONE);
    oidnReleaseFilter(filter);
    oidnReleaseDevice(device);
}

TEST(OidnDeviceTest, NullHandlesAreReportedOnTheThread) {
    oidnReleaseDevice(nullptr);
    oidnReleaseFilter(nullptr);
    oidnRetainDevice(nullptr);
    oidnRetainFilter(nullptr);
    // Releasing and retaining null is silent, while the calls below record an error. An error left
    // pending on this thread by an earlier test would also show up here.
    EXPECT_EQ(takeError(nullptr).first, OIDN_ERROR_NONE);

    oidnCommitFilter(nullptr);
    EXPECT_EQ(takeError(nullptr).first, OIDN_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(oidnNewFilter(nullptr, "RT"), nullptr);
    EXPECT_EQ(takeError(nullptr).first, OIDN_ERROR_INVALID_ARGUMENT);
    oidnExecuteFilter(nullptr);
    EXPECT_EQ(takeError(nullptr).first, OIDN_ERROR_INVALID_ARGUMENT);
}

// The filter holds its device: releasing the device first must not free it.
TEST(OidnDeviceTest, FilterKeepsItsDeviceAlive) {
    OIDNDevice device = committedDevice();
    OIDNFilter filter = oidnNewFilter(device, "RT");
    // The filter now has two references: the release before execution drops one, and the last line
    // of the test drops the other.
    oidnRetainFilter(filter);
    oidnReleaseDevice(device);

    const FloatImage noisy = FloatImage::stripes(32, 16).withNoise(10.0, 1);
    std::vector<float> pixels = noisy.pixels;
    oidnSetSharedFilterImage(filter, "color", pixels.data(), OIDN_FORMAT_FLOAT3, 32, 16, 0, 0, 0);
    oidnSetSharedFilterImage(filter, "output", pixels.data(), OIDN_FORMAT_FLOAT3, 32, 16, 0, 0, 0);
    oidnCommitFilter(filter);
    oidnReleaseFilter(filter);
    oidnExecuteFilter(filter);
    EXPECT_NE(pixels, noisy.pixels);
    // The test has given up its own reference to the device, so it queries the thread instead of
    // the old handle.
    EXPECT_EQ(takeError(nullptr).first, OIDN_ERROR_NONE);
    oidnReleaseFilter(filter);
}
