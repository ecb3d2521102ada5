#pragma once

#include "data/imagerenderingtype.h"
#include "tessaloom/actions/simulationframerenderer.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FileImageRenderer;
class ImageDenoiser;
class OfflineRender;
class StatusController;
class VideoEncoder;

// The background job of a simulation video: turns the offline renderer's
// camera through the sweep, renders each frame (single or anaglyph, denoised
// when asked), hands it to the encoder, lets the encoder write the file and,
// when asked, reads the written video back and emits its frames. The primary
// controller counts frames and carries the job's end, the secondary one shows
// the work inside a frame, the encoding and the reading back. Made on the GUI
// thread and deleted there; onStarted runs on one pool thread. The encoder,
// and with it its work folder, goes when onStarted ends.
class SimulationVideoWorker final : public QObject {
    Q_OBJECT
public:
    SimulationVideoWorker(std::unique_ptr<FileImageRenderer> renderer,
                          std::unique_ptr<ImageDenoiser> denoiser, std::unique_ptr<VideoEncoder> encoder,
                          double startAngle, double angleIncrement, unsigned int frames, double eyeAngle,
                          unsigned short width, unsigned short height,
                          const ImageRenderingType& renderingType, bool autoLoad, const QString& file);
    SimulationVideoWorker(std::unique_ptr<OfflineRender> render, std::unique_ptr<VideoEncoder> encoder,
                          double startAngle, double angleIncrement, unsigned int frames, double eyeAngle,
                          unsigned short width, unsigned short height,
                          const ImageRenderingType& renderingType, bool autoLoad, const QString& file);
    ~SimulationVideoWorker() override;

    void setPrimaryStatusController(std::shared_ptr<StatusController> controller);
    void setSecondaryStatusController(std::shared_ptr<StatusController> controller);
    // Read from the setting "denoiserEnabled" when made.
    void setDenoiserEnabled(bool enabled) { m_denoiserEnabled = enabled; }

public slots:
    void onStarted();

signals:
    void finished();
    void videoLoaded(std::vector<QImage> frames);

private:
    // What ends a job early: its state and message.
    struct Stop {
        int state;
        QString message;
    };

    std::optional<Stop> renderFrames();
    std::optional<Stop> encoderFailure() const;
    SimulationFrameRenderer::Result generateSingleImage() const;
    SimulationFrameRenderer::Result generateAnaglyph() const;
    std::optional<Stop> loadGeneratedVideo();
    bool interrupted() const;
    void report(const std::shared_ptr<StatusController>& controller, const QString& message, int state,
                std::uint8_t value) const;
    SimulationFrameRenderer frameRenderer() const;

    std::shared_ptr<StatusController> m_primaryController;
    std::shared_ptr<StatusController> m_secondaryController;
    std::shared_ptr<StatusController> m_innerController;
    std::unique_ptr<OfflineRender> m_render;
    std::unique_ptr<VideoEncoder> m_encoder;
    double m_startAngle;
    double m_angleIncrement;
    unsigned int m_frames;
    double m_eyeAngle;
    std::uint16_t m_width;
    std::uint16_t m_height;
    ImageRenderingType m_renderingType;
    bool m_autoLoad;
    QString m_file;
    bool m_denoiserEnabled;
};
