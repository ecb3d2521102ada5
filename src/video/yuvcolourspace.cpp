#include "video/yuvcolourspace.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
// The matrices swscale has coefficients for; BT.2020's constant-luminance
// variant has no matrix of its own and is read with the non-constant one.
bool isAppliedMatrix(AVColorSpace matrix) {
    switch (matrix) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return true;
    default: return false;
    }
}

bool isJpegFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

constexpr int UnitContrast = 1 << 16;
constexpr int UnitSaturation = 1 << 16;
} // namespace

YuvColourSpace::YuvColourSpace(AVColorSpace matrix, bool fullRange)
    : m_matrix(isAppliedMatrix(matrix) ? matrix : AVCOL_SPC_SMPTE170M)
    , m_fullRange(fullRange) {}

YuvColourSpace YuvColourSpace::ofFrame(const AVFrame& frame) {
    const AVColorSpace matrix =
        isAppliedMatrix(frame.colorspace) ? frame.colorspace : untaggedMatrix(frame.width, frame.height);
    const bool fullRange = frame.color_range == AVCOL_RANGE_UNSPECIFIED
                               ? isJpegFormat(static_cast<AVPixelFormat>(frame.format))
                               : frame.color_range == AVCOL_RANGE_JPEG;
    return {matrix, fullRange};
}

AVColorSpace YuvColourSpace::untaggedMatrix(int width, int height) {
    return height >= 720 || width >= 1280 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

bool YuvColourSpace::isYuv(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || descriptor->nb_components < 3)
        return false;
    constexpr auto notYuv =
        AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_XYZ | AV_PIX_FMT_FLAG_HWACCEL;
    return (descriptor->flags & notYuv) == 0;
}

const int* YuvColourSpace::coefficients() const {
    switch (m_matrix) {
    case AVCOL_SPC_BT709: return sws_getCoefficients(SWS_CS_ITU709);
    case AVCOL_SPC_FCC: return sws_getCoefficients(SWS_CS_FCC);
    case AVCOL_SPC_SMPTE240M: return sws_getCoefficients(SWS_CS_SMPTE240M);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return sws_getCoefficients(SWS_CS_BT2020);
    default: return sws_getCoefficients(SWS_CS_ITU601);
    }
}

bool YuvColourSpace::applyAsSource(SwsContext* context) const {
    return sws_setColorspaceDetails(context, coefficients(), m_fullRange ? 1 : 0,
                                    sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, UnitContrast,
                                    UnitSaturation) >= 0;
}

bool YuvColourSpace::applyAsDestination(SwsContext* context) const {
    return sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_DEFAULT), 1, coefficients(),
                                    m_fullRange ? 1 : 0, 0, UnitContrast, UnitSaturation) >= 0;
}
