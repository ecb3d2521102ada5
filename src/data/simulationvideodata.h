#pragma once

#include "data/imagerenderingtype.h"
#include "data/videoformat.h"
#include "data/videoresolution.h"

#include <QObject>
#include <QString>

// Format, frame size, rendering and frames of a simulation video.
// Simulation part; GUI thread only.
class SimulationVideoData final : public QObject {
    Q_OBJECT
public:
    SimulationVideoData();

    VideoFormat format() const { return m_format; }
    void setFormat(const VideoFormat& format);
    VideoResolution resolution() const { return m_resolution; }
    void setResolution(const VideoResolution& resolution);
    bool isBackAndForthEnabled() const { return m_backAndForthEnabled; }
    void setBackAndForthEnabled(bool enabled);
    ImageRenderingType renderingType() const { return m_renderingType; }
    void setRenderingType(const ImageRenderingType& renderingType);
    bool isNoFlippingEnabled() const { return m_noFlippingEnabled; }
    void setNoFlippingEnabled(bool enabled);
    bool isAutoFramesEnabled() const { return m_autoFramesEnabled; }
    void setAutoFramesEnabled(bool enabled);
    // A whole number as text, used when automatic frames are off.
    QString frames() const { return m_frames; }
    void setFrames(const QString& frames);

signals:
    void saveRequest();
    void formatChanged();
    void resolutionChanged();
    void backAndForthEnabledChanged();
    void renderingTypeChanged();
    void noFlippingEnabledChanged();
    void autoFramesEnabledChanged();
    void framesChanged();

private:
    VideoFormat m_format;
    VideoResolution m_resolution;
    ImageRenderingType m_renderingType;
    bool m_backAndForthEnabled = true;
    bool m_noFlippingEnabled = false;
    bool m_autoFramesEnabled = true;
    QString m_frames;
};
