#pragma once

#include <QImage>

#include <cstdint>

// Conversions between Qt images and the float arrays the depth model reads and
// writes. Stateless; safe on any thread.
class TensorImageConverter final {
public:
    // Writes three planar R, G, B planes of targetWidth x targetHeight values in
    // 0..1 into tensorData (room for 3 x targetWidth x targetHeight floats).
    static bool qImageToFloat32Tensor(const QImage& image, int targetWidth, int targetHeight,
                                      float* tensorData);

    // Turns width x height floats (row-major) into a Grayscale8 image, scaled to
    // the target size when both target sides are positive.
    static QImage float32TensorToQImage(const float* data, int width, int height, int targetWidth,
                                        int targetHeight, bool normalize);

    // Min-max normalisation to 0..1 in place; non-finite values become 0, and
    // everything becomes 0.5 when the finite values span no range.
    static void normalizeFloatArray(float* data, std::uint64_t count, float* minVal = nullptr,
                                    float* maxVal = nullptr);
};
