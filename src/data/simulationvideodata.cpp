#include "data/simulationvideodata.h"

#include "data/datafield.h"

SimulationVideoData::SimulationVideoData()
    : m_format(VideoFormat::WEBM)
    , m_resolution(VideoResolution::RES_720P)
    , m_renderingType(ImageRenderingType::SINGLE_IMAGE) {}

void SimulationVideoData::setFormat(const VideoFormat& format) {
    if (!DataField::update(m_format, format))
        return;
    emit formatChanged();
    emit saveRequest();
}

void SimulationVideoData::setResolution(const VideoResolution& resolution) {
    if (!DataField::update(m_resolution, resolution))
        return;
    emit resolutionChanged();
    emit saveRequest();
}

void SimulationVideoData::setBackAndForthEnabled(bool enabled) {
    if (!DataField::update(m_backAndForthEnabled, enabled))
        return;
    emit backAndForthEnabledChanged();
    emit saveRequest();
}

void SimulationVideoData::setRenderingType(const ImageRenderingType& renderingType) {
    if (!DataField::update(m_renderingType, renderingType))
        return;
    emit renderingTypeChanged();
    emit saveRequest();
}

void SimulationVideoData::setNoFlippingEnabled(bool enabled) {
    if (!DataField::update(m_noFlippingEnabled, enabled))
        return;
    emit noFlippingEnabledChanged();
    emit saveRequest();
}

void SimulationVideoData::setAutoFramesEnabled(bool enabled) {
    if (!DataField::update(m_autoFramesEnabled, enabled))
        return;
    emit autoFramesEnabledChanged();
    emit saveRequest();
}

void SimulationVideoData::setFrames(const QString& frames) {
    if (!DataField::update(m_frames, frames))
        return;
    emit framesChanged();
    emit saveRequest();
}
