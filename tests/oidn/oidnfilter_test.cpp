/*
 * Tests the "RT" filter through the C interface, from setting images to the finished pixels. The
 * fixture supplies a committed device and a fresh filter; a test shares its buffers, sets the
 * flag, commits, executes and then takes the error. Setting an image again calls for another
 * commit before the next execution. Most image tests use one buffer for both input and output, so
 * they compare against a separate copy. A progress log can be attached to watch a run or to stop
 * it.
 */
#include "oidn/floatimage.h"

#include <OpenImageDenoise/oidn.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {
// Records every progress call and its thread; from the stopAt-th call on
// (counting from 1, 0 = never) it asks the filter to stop.
struct ProgressLog {
    std::vector<double> values;
    std::vector<std::thread::id> threads;
    std::size_t stopAt = 0;

    // Static, because the interface takes a plain function pointer; the log itself comes back
    // through userPtr.
    static bool monitor(void* userPtr, double n) {
        auto* log = static_cast<ProgressLog*>(userPtr);
        log->values.push_back(n);
        log->threads.push_back(std::this_thread::get_id());
        // The current call is already counted: with stopAt 2 the first call sees 1 < 2 and goes
        // on, the second sees 2 < 2 and stops.
        return log->stopAt == 0 || log->values.size() < log->stopAt;
    }
};

// A committed CPU device and one "RT" filter on it.
class OidnFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = oidnNewDevice(OIDN_DEVICE_TYPE_CPU);
        oidnCommitDevice(device);
        filter = oidnNewFilter(device, "RT");
        // A failure here skips the test body, but TearDown still runs and then releases a null
        // filter, which is allowed.
        ASSERT_NE(filter, nullptr);
    }
    void TearDown() override {
        oidnReleaseFilter(filter);
        oidnReleaseDevice(device);
    }

    std::pair<OIDNError, std::string> takeError() const {
        const char* message = nullptr;
        const OIDNError error = oidnGetDeviceError(device, &message);
        return {error, message ? message : ""};
    }

    // The filter gets a pointer into the image, not a copy. The image must outlive the execution
    // and its vector must not be resized meanwhile. Zero strides mean tightly packed pixels and
    // rows.
    void shareInPlace(FloatImage& image) {
        for (const char* name : {"color", "output"})
            oidnSetSharedFilterImage(filter, name, image.pixels.data(), OIDN_FORMAT_FLOAT3, image.width,
                                     image.height, 0, 0, 0);
    }

    // Denoises a copy of the image in place; fails the test on any error.
    FloatImage run(const FloatImage& image, bool srgb = true) {
        FloatImage result = image;
        shareInPlace(result);
        oidnSetFilterBool(filter, "srgb", srgb);
        oidnCommitFilter(filter);
        oidnExecuteFilter(filter);
        // A run stopped by a progress monitor also ends in an error, so it would fail here too.
        const auto [error, message] = takeError();
        EXPECT_EQ(error, OIDN_ERROR_NONE) << message;
        return result;
    }

    OIDNDevice device = nullptr;
    OIDNFilter filter = nullptr;
};

float srgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
} // namespace

TEST_F(OidnFilterTest, CommitRejectsIncompleteOrBrokenImages) {
    struct Case {
        std::string name;
        std::function<void(OIDNFilter, float*)> setUp;
        // Text the error message must contain, so that a case cannot pass because of some other
        // invalid argument.
        std::string fragment;
    };
    const auto share = [](OIDNFilter f, const char* name, float* data, OIDNFormat format, size_t w, size_t h,
                          size_t pixelStride = 0, size_t rowStride = 0) {
        oidnSetSharedFilterImage(f, name, data, format, w, h, 0, pixelStride, rowStride);
    };
    const auto both = [share](OIDNFilter f, float* data) {
        share(f, "color", data, OIDN_FORMAT_FLOAT3, 8, 8);
        share(f, "output", data, OIDN_FORMAT_FLOAT3, 8, 8);
    };
    // Each case spoils one thing and keeps the rest valid, so the error can be traced to it.
    const std::vector<Case> cases{
        {"no color", [share](OIDNFilter f, float* d) { share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 8); },
         "color"},
        {"no output", [share](OIDNFilter f, float* d) { share(f, "color", d, OIDN_FORMAT_FLOAT3, 8, 8); },
         "output"},
        {"zero width",
         [share](OIDNFilter f, float* d) {
             share(f, "color", d, OIDN_FORMAT_FLOAT3, 0, 8);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 0, 8);
         },
         "positive"},
        {"zero height",
         [share](OIDNFilter f, float* d) {
             share(f, "color", d, OIDN_FORMAT_FLOAT3, 8, 0);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 0);
         },
         "positive"},
        {"null data",
         [share](OIDNFilter f, float* d) {
             share(f, "color", nullptr, OIDN_FORMAT_FLOAT3, 8, 8);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 8);
         },
         "null"},
        {"four floats",
         [share](OIDNFilter f, float* d) {
             share(f, "color", d, OIDN_FORMAT_FLOAT4, 8, 8);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 8);
         },
         "format"},
        {"pixel stride too small",
         [share](OIDNFilter f, float* d) {
             // Three floats take 12 bytes, so a pixel stride of 8 would make neighbouring pixels
             // overlap.
             share(f, "color", d, OIDN_FORMAT_FLOAT3, 8, 8, 8);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 8);
         },
         "stride"},
        {"row stride too small",
         [share](OIDNFilter f, float* d) {
             share(f, "color", d, OIDN_FORMAT_FLOAT3, 8, 8);
             // Eight packed pixels need 96 bytes per row; this stride gives only 84.
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 8, 0, 12 * 7);
         },
         "stride"},
        {"sizes differ",
         [share](OIDNFilter f, float* d) {
             share(f, "color", d, OIDN_FORMAT_FLOAT3, 8, 8);
             share(f, "output", d, OIDN_FORMAT_FLOAT3, 8, 4);
         },
         "size"},
        {"unknown image",
         [both, share](OIDNFilter f, float* d) {
             // Sets a complete, valid pair first, so only the extra name is left to complain
             // about. The next case does the same for the parameter.
             both(f, d);
             share(f, "albedo", d, OIDN_FORMAT_FLOAT3, 8, 8);
         },
         "albedo"},
        {"unknown parameter",
         [both](OIDNFilter f, float* d) {
             both(f, d);
             oidnSetFilterBool(f, "hdr", true);
         },
         "hdr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case keeps images of the previous case from filling in what this
        // one leaves out. The member is replaced, so TearDown releases the last one.
        oidnReleaseFilter(filter);
        filter = oidnNewFilter(device, "RT");
        std::vector<float> pixels(8 * 8 * 3, 0.25f);
        c.setUp(filter, pixels.data());
        oidnCommitFilter(filter);
        const auto [error, message] = takeError();
        EXPECT_EQ(error, OIDN_ERROR_INVALID_ARGUMENT);
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

TEST_F(OidnFilterTest, ExecuteNeedsACommitOfTheCurrentImages) {
    FloatImage image = FloatImage::stripes(16, 8).withNoise(10.0, 1);
    const FloatImage before = image;
    shareInPlace(image);
    oidnExecuteFilter(filter);
    EXPECT_EQ(takeError().first, OIDN_ERROR_INVALID_OPERATION);

    oidnCommitFilter(filter);
    // Sharing the very same buffer again is enough to make the commit above out of date.
    shareInPlace(image);
    oidnExecuteFilter(filter);
    EXPECT_EQ(takeError().first, OIDN_ERROR_INVALID_OPERATION);
    EXPECT_EQ(image.pixels, before.pixels);
}

TEST_F(OidnFilterTest, SrgbFlagIsStoredAndReadBack) {
    // A new filter starts with the flag off, so tests with encoded input have to turn it on.
    EXPECT_FALSE(oidnGetFilterBool(filter, "srgb"));
    oidnSetFilterBool(filter, "srgb", true);
    EXPECT_TRUE(oidnGetFilterBool(filter, "srgb"));
    EXPECT_EQ(takeError().first, OIDN_ERROR_NONE);
    // An unknown name reads as false, and only the error tells it from a flag that is off.
    EXPECT_FALSE(oidnGetFilterBool(filter, "quality"));
    EXPECT_EQ(takeError().first, OIDN_ERROR_INVALID_ARGUMENT);
}

TEST_F(OidnFilterTest, RemovesNoiseAndKeepsTheStripes) {
    const FloatImage clean = FloatImage::stripes(120, 64);
    for (const double sigma : {4.0, 10.0, 20.0}) {
        SCOPED_TRACE(sigma);
        // Sigma doubles as the seed, so the three levels also draw different noise.
        const FloatImage noisy = clean.withNoise(sigma, static_cast<unsigned>(sigma));
        ProgressLog log;
        // The filter keeps the address of a log that lives for one pass of the loop, so each pass
        // must set its own before running.
        oidnSetFilterProgressMonitorFunction(filter, &ProgressLog::monitor, &log);
        const FloatImage result = run(noisy);

        EXPECT_LT(result.rmseLevels(clean), 0.5 * noisy.rmseLevels(clean));
        // The clamped noise itself shifts the column means a little; the
        // filter may add at most a level to that.
        EXPECT_LT(result.stripeProfileError(clean), noisy.stripeProfileError(clean) + 1.0);
        ASSERT_GE(log.values.size(), 2u);
        EXPECT_EQ(log.values.front(), 0.0);
        EXPECT_EQ(log.values.back(), 1.0);
        EXPECT_TRUE(std::ranges::is_sorted(log.values));
        // The log appends to its vectors without a lock, which relies on the calls coming from the
        // executing thread.
        for (const std::thread::id id : log.threads)
            EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(OidnFilterTest, CleanImagesPassUnchanged) {
    const std::vector<std::pair<std::string, FloatImage>> cases{
        {"stripes", FloatImage::stripes(64, 32)},
        {"gradient", FloatImage::gradient(64, 32)},
        {"flat", FloatImage{16, 16, std::vector<float>(16 * 16 * 3, 0.4f)}},
    };
    for (const auto& [name, clean] : cases) {
        SCOPED_TRACE(name);
        // Exact equality, not a tolerance: an image without noise must come back with the same
        // float values.
        EXPECT_EQ(run(clean).pixels, clean.pixels);
    }
}

// Without "srgb" the colour is linear; it is denoised in the same encoded
// space, so the result is the sRGB result decoded.
TEST_F(OidnFilterTest, LinearInputIsDenoisedLikeItsSrgbEncoding) {
    const FloatImage encoded = FloatImage::stripes(48, 32).withNoise(10.0, 3);
    FloatImage linear = encoded;
    // Decodes the copy in place; the encoded image stays as it is for the first run.
    std::ranges::transform(linear.pixels, linear.pixels.begin(), srgbToLinear);

    const FloatImage fromEncoded = run(encoded, true);
    const FloatImage fromLinear = run(linear, false);
    // The tolerance is in linear light. Near white the curve has a slope of about 2.3, so 1e-4
    // there is roughly a hundredth of an 8-bit level.
    for (std::size_t i = 0; i < fromLinear.pixels.size(); ++i)
        ASSERT_NEAR(fromLinear.pixels[i], srgbToLinear(fromEncoded.pixels[i]), 1e-4) << i;
}

TEST_F(OidnFilterTest, CancelledRunLeavesTheOutputAlone) {
    // Tall enough for several bands, each followed by a progress call.
    const FloatImage noisy = FloatImage::stripes(12, 2100).withNoise(10.0, 7);
    for (const std::size_t stopAt : {1u, 2u, 4u}) {
        SCOPED_TRACE(stopAt);
        FloatImage image = noisy;
        ProgressLog log{.stopAt = stopAt};
        oidnSetFilterProgressMonitorFunction(filter, &ProgressLog::monitor, &log);
        shareInPlace(image);
        oidnSetFilterBool(filter, "srgb", true);
        oidnCommitFilter(filter);
        oidnExecuteFilter(filter);
        EXPECT_EQ(takeError().first, OIDN_ERROR_CANCELLED);
        // No further progress call may follow the one that asked to stop.
        EXPECT_EQ(log.values.size(), stopAt);
        // Input and output share this buffer, so equality means that not even a finished part was
        // written before the cancellation.
        EXPECT_EQ(image.pixels, noisy.pixels);
    }
    // Removing the monitor lets the next run finish.
    oidnSetFilterProgressMonitorFunction(filter, nullptr, nullptr);
    EXPECT_NE(run(noisy).pixels, noisy.pixels);
}

// Offsets and strides address the same pixels as a packed buffer, and bytes
// between pixels and rows are left alone.
TEST_F(OidnFilterTest, StridedImagesGiveThePackedResult) {
    const FloatImage noisy = FloatImage::stripes(24, 12).withNoise(10.0, 9);
    const FloatImage packed = run(noisy);

    // Lies outside 0…1, so no denoised value can be mistaken for it.
    constexpr float sentinel = -7.0f;
    constexpr std::size_t offset = 16;
    constexpr std::size_t pixelStride = 4 * sizeof(float);
    // Offset and strides are in bytes. A pixel takes 16, of which 12 are data, and a row takes 24
    // * 16 + 32 = 416.
    const std::size_t rowStride = noisy.width * pixelStride + 32;
    // (16 + 416 * 12) / 4 gives 1252 floats. The offset and strides are multiples of four bytes,
    // so each pixel starts on a float.
    std::vector<float> input((offset + rowStride * noisy.height) / sizeof(float), sentinel);
    std::vector<float> output(input.size(), sentinel);
    const auto at = [&](std::vector<float>& buffer, std::size_t x, std::size_t y) {
        // Steps through char pointers because the distances are bytes: column 2 of row 1 starts at
        // 16 + 416 + 32 = 464.
        return reinterpret_cast<float*>(reinterpret_cast<char*>(buffer.data()) + offset + y * rowStride +
                                        x * pixelStride);
    };
    for (std::size_t y = 0; y < noisy.height; ++y)
        for (std::size_t x = 0; x < noisy.width; ++x)
            std::memcpy(at(input, x, y), &noisy.pixels[(y * noisy.width + x) * 3], 3 * sizeof(float));

    for (auto [name, buffer] : {std::pair{"color", &input}, std::pair{"output", &output}})
        oidnSetSharedFilterImage(filter, name, buffer->data(), OIDN_FORMAT_FLOAT3, noisy.width, noisy.height,
                                 offset, pixelStride, rowStride);
    // The "srgb" flag is not set again: run above turned it on for this same filter, and both
    // results need the same setting.
    oidnCommitFilter(filter);
    oidnExecuteFilter(filter);
    ASSERT_EQ(takeError().first, OIDN_ERROR_NONE);

    std::size_t sentinels = 0;
    for (float v : output)
        sentinels += v == sentinel ? 1 : 0;
    // Of 1252 floats, 24 * 12 * 3 = 864 are pixel data, so 388 sentinels must survive.
    EXPECT_EQ(sentinels, output.size() - noisy.pixels.size());
    for (std::size_t y = 0; y < noisy.height; ++y)
        for (std::size_t x = 0; x < noisy.width; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(at(output, x, y)[c], packed.pixels[(y * noisy.width + x) * 3 + c]) << x << "," << y;
}

TEST_F(OidnFilterTest, OutOfRangeAndNonFiniteValuesGiveValidOutput) {
    FloatImage image = FloatImage::stripes(32, 16).withNoise(10.0, 11);
    const std::vector<float> odd{std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
    // Steps of 37 values spread the five over the channels, since 37 is not a multiple of 3:
    // indices 0, 37, 74, 111 and 148 hit red, green, blue, red and green.
    for (std::size_t i = 0; i < odd.size(); ++i)
        image.pixels[i * 37] = odd[i];
    // A NaN in the output fails as well, because its comparisons are false. The image returned by
    // run lives until the loop ends, as the range refers to its member.
    for (float v : run(image).pixels)
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}
