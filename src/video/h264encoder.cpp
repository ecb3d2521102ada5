#include "video/h264encoder.h"

#include <wels/codec_api.h>

#include <cstring>

namespace {
// Appends every NAL unit of the frame's layers; parameter-set layers only when asked.
QByteArray collectNalUnits(const SFrameBSInfo& info, bool withParameterSets) {
    QByteArray data;
    for (int layer = 0; layer < info.iLayerNum; ++layer) {
        const SLayerBSInfo& layerInfo = info.sLayerInfo[layer];
        if (layerInfo.uiLayerType == NON_VIDEO_CODING_LAYER && !withParameterSets)
            continue;
        qsizetype size = 0;
        for (int nal = 0; nal < layerInfo.iNalCount; ++nal)
            size += layerInfo.pNalLengthInByte[nal];
        data.append(reinterpret_cast<const char*>(layerInfo.pBsBuf), size);
    }
    return data;
}
} // namespace

H264Encoder::H264Encoder() {
    if (WelsCreateSVCEncoder(&m_encoder) != 0)
        m_encoder = nullptr;
}

H264Encoder::~H264Encoder() {
    if (!m_encoder)
        return;
    if (m_open)
        m_encoder->Uninitialize();
    WelsDestroySVCEncoder(m_encoder);
}

QString H264Encoder::version() {
    const OpenH264Version version = WelsGetCodecVersion();
    return QStringLiteral("%1.%2.%3").arg(version.uMajor).arg(version.uMinor).arg(version.uRevision);
}

QByteArray H264Encoder::errorText(int code) { return "OpenH264 error " + QByteArray::number(code); }

int H264Encoder::open(const Settings& settings) {
    if (!m_encoder)
        return cmInitExpected;
    m_settings = settings;
    SEncParamExt param;
    std::memset(&param, 0, sizeof(param));
    if (const int result = m_encoder->GetDefaultParams(&param); result != 0)
        return result;
    param.iPicWidth = settings.width;
    param.iPicHeight = settings.height;
    param.fMaxFrameRate = static_cast<float>(settings.fps);
    param.iTargetBitrate = settings.bitRate;
    param.iMaxBitrate = settings.bitRate;
    param.iRCMode = RC_QUALITY_MODE;
    param.uiIntraPeriod = static_cast<unsigned int>(settings.gopSize);
    param.bEnableFrameSkip = false;
    param.iEntropyCodingModeFlag = 0;
    param.eSpsPpsIdStrategy = CONSTANT_ID;
    param.iLoopFilterDisableIdc = 0;
    param.iMultipleThreadIdc = 1;
    param.bEnableDenoise = false;
    param.bEnableBackgroundDetection = true;
    param.bEnableAdaptiveQuant = true;
    param.bEnableLongTermReference = false;
    param.bPrefixNalAddingCtrl = false;
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = settings.width;
    layer.iVideoHeight = settings.height;
    layer.fFrameRate = param.fMaxFrameRate;
    layer.iSpatialBitrate = settings.bitRate;
    layer.iMaxSpatialBitrate = settings.bitRate;
    layer.uiProfileIdc = PRO_BASELINE;
    layer.bVideoSignalTypePresent = true;
    layer.uiVideoFormat = VF_UNDEF;
    layer.bFullRange = settings.fullRange;
    layer.bColorDescriptionPresent = true;
    layer.uiColorPrimaries = static_cast<unsigned char>(settings.colourPrimaries);
    layer.uiTransferCharacteristics = static_cast<unsigned char>(settings.transferCharacteristics);
    layer.uiColorMatrix = static_cast<unsigned char>(settings.matrixCoefficients);

    int logLevel = WELS_LOG_ERROR;
    m_encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &logLevel);
    if (const int result = m_encoder->InitializeExt(&param); result != 0)
        return result;
    int videoFormat = videoFormatI420;
    m_encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &videoFormat);
    m_open = true;
    return 0;
}

std::expected<QByteArray, int> H264Encoder::parameterSets() {
    if (!m_open)
        return std::unexpected(static_cast<int>(cmInitExpected));
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (const int result = m_encoder->EncodeParameterSets(&info); result != 0)
        return std::unexpected(result);
    return collectNalUnits(info, true);
}

std::expected<H264Encoder::AccessUnit, int> H264Encoder::encode(const std::uint8_t* const planes[3],
                                                                const int strides[3], std::int64_t pts) {
    if (!m_open)
        return std::unexpected(static_cast<int>(cmInitExpected));
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof(picture));
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = m_settings.width;
    picture.iPicHeight = m_settings.height;
    for (int plane = 0; plane < 3; ++plane) {
        picture.iStride[plane] = strides[plane];
        // OpenH264 reads the source only; its interface is not const-correct.
        picture.pData[plane] = const_cast<unsigned char*>(planes[plane]);
    }
    picture.uiTimeStamp = pts * 1000 / m_settings.fps;

    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (const int result = m_encoder->EncodeFrame(&picture, &info); result != cmResultSuccess)
        return std::unexpected(result);
    AccessUnit unit;
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid)
        return unit;
    unit.data = collectNalUnits(info, false);
    unit.keyFrame = info.eFrameType == videoFrameTypeIDR;
    return unit;
}
