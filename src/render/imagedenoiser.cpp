/*
 * Denoises an image on the CPU with Open Image Denoise. denoise unpacks the image into floats,
 * lets the filter work in place on that buffer and packs the result into bytes again. The device
 * is asked for errors after its creation, after the filter setup and after the run; a failure
 * frees the library's objects and returns a copy of the input. During the run progressMonitor
 * forwards the progress to the status controller.
 */
#include "render/imagedenoiser.h"

#include "common/statusbuilder.h"

#include <OpenImageDenoise/oidn.hpp>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {
// Takes the device's pending error; true (and a warning) when there was one.
bool reportDeviceError(OIDNDevice device, const char* prefix) {
    const char* message = nullptr;
    if (oidnGetDeviceError(device, &message) == OIDN_ERROR_NONE)
        return false;
    qWarning().noquote() << prefix << QString::fromUtf8(message ? message : "");
    return true;
}

// Packs the image's bytes as floats 0…1, row after row, in R, G, B order.
std::vector<float> toFloats(const QImage& rgb888) {
    const int width = rgb888.width();
    const int height = rgb888.height();
    // The cast makes the whole product std::size_t: 30000 x 30000 x 3 is 2.7 billion and would
    // overflow int.
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 3, 0.0f);
    for (int y = 0; y < height; ++y) {
        // QImage pads its lines to four bytes while the floats are packed without gaps: at width 5
        // a line holds 15 used bytes out of 16.
        const uchar* row = rgb888.constScanLine(y);
        float* out = pixels.data() + static_cast<std::size_t>(y) * width * 3;
        for (int i = 0; i < width * 3; ++i)
            out[i] = static_cast<float>(row[i]) / 255.0f;
    }
    return pixels;
}

// Truncates toward zero, as the result has always been; NaN gives 0.
uchar toByte(float value) {
    const float scaled = 255.0f * value;
    // Written as a negation because comparisons with NaN are false. For other values, 0.5 gives
    // 127.5 and then 127, and 1.2 gives 306, capped at 255.
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<uchar>(std::min(scaled, 255.0f));
}

QImage toImage(const std::vector<float>& pixels, int width, int height) {
    QImage result(width, height, QImage::Format_RGB888);
    if (result.isNull())
        return result;
    for (int y = 0; y < height; ++y) {
        uchar* row = result.scanLine(y);
        const float* in = pixels.data() + static_cast<std::size_t>(y) * width * 3;
        for (int i = 0; i < width * 3; ++i)
            row[i] = toByte(in[i]);
    }
    return result;
}
} // namespace

ImageDenoiser::ImageDenoiser()
    : m_statusController(std::make_shared<StatusController>()) {}

std::shared_ptr<StatusController> ImageDenoiser::getStatusController() const { return m_statusController; }

void ImageDenoiser::setStatusController(std::shared_ptr<StatusController> statusController) {
    // A null controller is ignored, so the member keeps a usable one and progressMonitor need not
    // test it.
    if (statusController && statusController != m_statusController)
        m_statusController = std::move(statusController);
}

QImage ImageDenoiser::denoise(const QImage& image) const {
    // The scan-line reading below assumes three bytes per pixel.
    const QImage source = image.convertToFormat(QImage::Format_RGB888);
    const int width = source.width();
    const int height = source.height();
    std::vector<float> pixels;
    try {
        pixels = toFloats(source);
    } catch (const std::bad_alloc&) {
        qWarning() << "ImageDenoiser: no memory for the working image; the render stays as it was";
        return image.copy();
    }

    OIDNDevice device = oidnNewDevice(OIDN_DEVICE_TYPE_CPU);
    oidnCommitDevice(device);
    if (reportDeviceError(device, "OIDN device creation error:")) {
        oidnReleaseDevice(device);
        return image.copy();
    }

    OIDNFilter filter = oidnNewFilter(device, "RT");
    // The cast only fits the void* parameter; progressMonitor turns the pointer back into a const
    // one.
    oidnSetFilterProgressMonitorFunction(filter, &ImageDenoiser::progressMonitor,
                                         const_cast<ImageDenoiser*>(this));
    // The filter uses the vector's memory directly, so pixels must not be resized or freed before
    // the run ends. The zero offset and strides mean tightly packed data, which is how toFloats
    // lays it out.
    oidnSetSharedFilterImage(filter, "color", pixels.data(), OIDN_FORMAT_FLOAT3, width, height, 0, 0, 0);
    oidnSetSharedFilterImage(filter, "output", pixels.data(), OIDN_FORMAT_FLOAT3, width, height, 0, 0, 0);
    // Tells the filter that the values carry the sRGB curve and are not linear.
    oidnSetFilterBool(filter, "srgb", true);
    oidnCommitFilter(filter);
    if (reportDeviceError(device, "OIDN filter setup error:")) {
        oidnReleaseFilter(filter);
        oidnReleaseDevice(device);
        return image.copy();
    }

    oidnExecuteFilter(filter);
    // Read before the releases, because the query needs the device; both outcomes then share the
    // same cleanup.
    const bool failed = reportDeviceError(device, "OIDN execution error:");
    oidnReleaseFilter(filter);
    oidnReleaseDevice(device);
    if (failed)
        return image.copy();
    const QImage result = toImage(pixels, width, height);
    if (result.isNull()) {
        qWarning() << "ImageDenoiser: no memory for the result; the render stays as it was";
        return image.copy();
    }
    return result;
}

bool ImageDenoiser::progressMonitor(void* userPtr, double progress) {
    const auto* denoiser = static_cast<const ImageDenoiser*>(userPtr);
    const std::shared_ptr<StatusController> controller = denoiser->m_statusController;
    // Clamped before the narrowing cast, so the value stays within 0 to 100: 0.336 gives 34, and
    // 1.02 gives 100.
    const auto percent = static_cast<std::uint8_t>(std::lround(std::clamp(progress, 0.0, 1.0) * 100.0));
    controller->setStatus(StatusBuilder::builder()
                              ->setIndeterminate(false)
                              ->setInterruptible(true)
                              ->setDescription(QObject::tr("Denoising"))
                              ->setMessage(QObject::tr("Denoising..."))
                              ->setState(Status::Running)
                              ->setValue(percent)
                              ->build());
    return true;
}
