#include "depth/tensorimageconverter.h"

#include <QDebug>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {
bool isFinite(float value) { return std::fabs(value) <= FLT_MAX; }

uchar toGrey(float value) {
    if (std::isnan(value) || value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<uchar>(value * 255.0f);
}
} // namespace

bool TensorImageConverter::qImageToFloat32Tensor(const QImage& image, int targetWidth, int targetHeight,
                                                 float* tensorData) {
    if (image.isNull()) {
        qWarning() << "TensorImageConverter::qImageToFloat32Tensor: Input image is null";
        return false;
    }
    if (!tensorData) {
        qWarning() << "TensorImageConverter::qImageToFloat32Tensor: Output buffer is null";
        return false;
    }
    if (targetWidth <= 0 || targetHeight <= 0) {
        qWarning() << "TensorImageConverter::qImageToFloat32Tensor: Invalid target dimensions:" << targetWidth
                   << "x" << targetHeight;
        return false;
    }

    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() != targetWidth || rgb.height() != targetHeight)
        rgb = rgb.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (rgb.isNull()) {
        qWarning() << "TensorImageConverter::qImageToFloat32Tensor: Could not convert the image";
        return false;
    }

    const std::size_t channelSize = std::size_t(targetWidth) * std::size_t(targetHeight);
    float* red = tensorData;
    float* green = tensorData + channelSize;
    float* blue = tensorData + 2 * channelSize;
    for (int y = 0; y < targetHeight; ++y) {
        const uchar* pixel = rgb.constScanLine(y);
        const std::size_t rowStart = std::size_t(y) * std::size_t(targetWidth);
        for (int x = 0; x < targetWidth; ++x, pixel += 3) {
            red[rowStart + x] = pixel[0] / 255.0f;
            green[rowStart + x] = pixel[1] / 255.0f;
            blue[rowStart + x] = pixel[2] / 255.0f;
        }
    }
    return true;
}

QImage TensorImageConverter::float32TensorToQImage(const float* data, int width, int height, int targetWidth,
                                                   int targetHeight, bool normalize) {
    if (!data) {
        qWarning() << "TensorImageConverter::float32TensorToQImage: Depth data is null";
        return {};
    }
    if (width <= 0 || height <= 0) {
        qWarning() << "TensorImageConverter::float32TensorToQImage: Invalid dimensions:" << width << "x"
                   << height;
        return {};
    }

    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<float> values(data, data + count);
    if (normalize)
        normalizeFloatArray(values.data(), values.size());

    QImage grey(width, height, QImage::Format_Grayscale8);
    if (grey.isNull()) {
        qWarning() << "TensorImageConverter::float32TensorToQImage: Could not allocate" << width << "x"
                   << height;
        return {};
    }
    for (int y = 0; y < height; ++y) {
        uchar* row = grey.scanLine(y);
        const float* source = values.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            row[x] = toGrey(source[x]);
    }

    if (targetWidth > 0 && targetHeight > 0 && (targetWidth != width || targetHeight != height))
        return grey.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return grey;
}

void TensorImageConverter::normalizeFloatArray(float* data, std::uint64_t count, float* minVal,
                                               float* maxVal) {
    if (!data || count == 0)
        return;

    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!isFinite(data[i]))
            continue;
        minimum = std::min(minimum, data[i]);
        maximum = std::max(maximum, data[i]);
    }
    if (minVal)
        *minVal = minimum;
    if (maxVal)
        *maxVal = maximum;

    const float range = maximum - minimum;
    if (range > 1e-6f) {
        for (std::uint64_t i = 0; i < count; ++i)
            data[i] = isFinite(data[i]) ? (data[i] - minimum) / range : 0.0f;
    } else {
        for (std::uint64_t i = 0; i < count; ++i)
            data[i] = 0.5f;
    }
}
