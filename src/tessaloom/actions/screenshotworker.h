#pragma once

#include "data/imagerenderingtype.h"
#include "tessaloom/actions/simulationframerenderer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class FileImageRenderer;
class ImageDenoiser;
class OfflineRender;
class StatusController;

// The background job of a simulation screenshot: renders one image, or the two
// eyes of an anaglyph, with the offline renderer it owns, denoises them when
// asked, and writes the result to the file (format by suffix) through a
// temporary file, so a failed write leaves no half-written image. Made on the
// GUI thread and deleted there; onStarted runs on one pool thread and reports
// only through the progress controller.
class ScreenshotWorker final : public QObject {
    Q_OBJECT
public:
    // Inches; the camera's eyes sit half of it each side of the live view.
    static constexpr double EyeDistance = 5.0;

    ScreenshotWorker(std::unique_ptr<FileImageRenderer> renderer, std::unique_ptr<ImageDenoiser> denoiser,
                     const QString& file, unsigned short width, unsigned short height,
                     const ImageRenderingType& renderingType);
    ScreenshotWorker(std::unique_ptr<OfflineRender> render, const QString& file, unsigned short width,
                     unsigned short height, const ImageRenderingType& renderingType);
    ~ScreenshotWorker() override;

    void setStatusController(std::shared_ptr<StatusController> controller);
    // Read from the setting "denoiserEnabled" when made.
    void setDenoiserEnabled(bool enabled) { m_denoiserEnabled = enabled; }

public slots:
    void onStarted();

signals:
    void finished();

private:
    SimulationFrameRenderer::Result generateSingleImage() const;
    SimulationFrameRenderer::Result generateAnaglyph() const;
    // The reason the image could not be written, or nothing.
    std::optional<QString> write(const QImage& image) const;
    void report(const QString& message, int state, std::uint8_t value = 0) const;
    SimulationFrameRenderer frameRenderer() const;

    std::shared_ptr<StatusController> m_statusController;
    std::shared_ptr<StatusController> m_innerController;
    std::unique_ptr<OfflineRender> m_render;
    QString m_file;
    std::uint16_t m_width;
    std::uint16_t m_height;
    ImageRenderingType m_renderingType;
    bool m_denoiserEnabled;
};
