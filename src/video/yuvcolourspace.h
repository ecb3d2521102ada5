#pragma once

// FFmpeg's headers take UINT64_C from here in C++.
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

// The matrix and the range by which a video's YUV samples stand for RGB, and what
// swscale is told of them. The matrices are FFmpeg's; one that swscale has no
// coefficients for is taken as BT.601.
class YuvColourSpace final {
public:
    YuvColourSpace(AVColorSpace matrix, bool fullRange);

    // What a decoded frame says of itself. Where it names no matrix, the one players
    // assume for its size; where it names no range, full for the yuvj formats and
    // limited for the others.
    static YuvColourSpace ofFrame(const AVFrame& frame);
    // BT.709 from 720 lines or 1280 columns up, BT.601 (as SMPTE 170M) below.
    static AVColorSpace untaggedMatrix(int width, int height);
    // The YUV formats, whose conversion to or from RGB goes through a matrix and a range.
    static bool isYuv(AVPixelFormat format);

    AVColorSpace matrix() const { return m_matrix; }
    bool isFullRange() const { return m_fullRange; }

    // The converter reads YUV of this colour space into full-range RGB.
    bool applyAsSource(SwsContext* context) const;
    // The converter writes full-range RGB as YUV of this colour space.
    bool applyAsDestination(SwsContext* context) const;

    bool operator==(const YuvColourSpace&) const = default;

private:
    // swscale's coefficient table for the matrix.
    const int* coefficients() const;

    AVColorSpace m_matrix;
    bool m_fullRange;
};
