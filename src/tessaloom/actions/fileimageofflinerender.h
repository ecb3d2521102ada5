#pragma once

#include "tessaloom/actions/offlinerender.h"

#include <functional>
#include <memory>

class FileImageRenderer;
class ImageDenoiser;
class SceneFactory;

// The real offline renderer and denoiser of a job. The renderer is a QObject
// with threads of its own: the owner deletes this on the GUI thread.
class FileImageOfflineRender final : public OfflineRender {
public:
    // Makes the render of a job: a scene built from the factory, rendered
    // with that many samples per pixel.
    using Factory =
        std::function<std::unique_ptr<OfflineRender>(std::unique_ptr<SceneFactory>, unsigned short)>;

    FileImageOfflineRender(std::unique_ptr<FileImageRenderer> renderer,
                           std::unique_ptr<ImageDenoiser> denoiser);
    ~FileImageOfflineRender() override;

    static std::unique_ptr<OfflineRender> create(std::unique_ptr<SceneFactory> scene, unsigned short samples);

    void setStatusController(std::shared_ptr<StatusController> controller) override;
    QImage render(int width, int height) override;
    QImage denoise(const QImage& image) override;
    std::shared_ptr<CameraController> cameraController() const override;

private:
    std::unique_ptr<FileImageRenderer> m_renderer;
    std::unique_ptr<ImageDenoiser> m_denoiser;
};
