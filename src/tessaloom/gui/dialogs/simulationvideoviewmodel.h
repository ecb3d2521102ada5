#pragma once

#include "data/imagerenderingtype.h"
#include "data/videoformat.h"
#include "data/videoresolution.h"
#include "tessaloom/gui/dialogs/videoparams.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ProjectData;
class SimulationVideoData;

// Behind the simulation-video dialog: reads and writes the project's video
// settings (so edits stay in the project), and picks the automatic camera
// sweep for the rendering type and the no-flipping choice. The four sweeps are
// computed once, from the project and the settings as they are when the model
// is made. GUI thread only.
class SimulationVideoViewModel final : public QObject {
    Q_OBJECT
public:
    explicit SimulationVideoViewModel(const std::shared_ptr<ProjectData>& project, QObject* parent = nullptr);

    VideoFormat format() const;
    void setFormat(const VideoFormat& format);
    VideoResolution resolution() const;
    void setResolution(const VideoResolution& resolution);
    bool isBackAndForthEnabled() const;
    void setBackAndForthEnabled(bool enabled);
    ImageRenderingType renderingType() const;
    void setRenderingType(const ImageRenderingType& renderingType);
    QString frames() const;
    void setFrames(const QString& frames);
    bool isNoFlippingEnabled() const;
    void setNoFlippingEnabled(bool enabled);
    bool isAutoFramesEnabled() const;
    void setAutoFramesEnabled(bool enabled);

    // Frame count of the automatic sweep in force; below 1 when the angle
    // left for the sweep is negative.
    int autoFrames() const;
    void updateAutoFrames();

    // Messages of the frame-count check; empty when the video can be made.
    QStringList validate() const;
    // The sweep to render: the automatic one, or the typed count spread over
    // the automatic sweep's range.
    VideoParams videoParams() const;

signals:
    void formatChanged();
    void resolutionChanged();
    void backAndForthEnabledChanged();
    void renderingTypeChanged();
    void noFlippingEnabledChanged();
    void autoFramesEnabledChanged();
    void framesChanged();
    void autoFramesChanged();

private:
    void relaySignals();
    void computeSweeps(const ProjectData& project);

    std::shared_ptr<SimulationVideoData> m_videoData;
    VideoParams m_singleImageParams;
    VideoParams m_singleImageNoFlippingParams;
    VideoParams m_anaglyphParams;
    VideoParams m_anaglyphNoFlippingParams;
    VideoParams m_autoParams;
};
