#include "tessaloom/actions/fileimageofflinerender.h"

#include "render/fileimagerenderer.h"
#include "render/imagedenoiser.h"

FileImageOfflineRender::FileImageOfflineRender(std::unique_ptr<FileImageRenderer> renderer,
                                               std::unique_ptr<ImageDenoiser> denoiser)
    : m_renderer(std::move(renderer))
    , m_denoiser(std::move(denoiser)) {}

FileImageOfflineRender::~FileImageOfflineRender() = default;

std::unique_ptr<OfflineRender> FileImageOfflineRender::create(std::unique_ptr<SceneFactory> scene,
                                                              unsigned short samples) {
    auto renderer = std::make_unique<FileImageRenderer>();
    renderer->setupScene(std::move(scene));
    renderer->setSamples(samples);
    return std::make_unique<FileImageOfflineRender>(std::move(renderer), std::make_unique<ImageDenoiser>());
}

void FileImageOfflineRender::setStatusController(std::shared_ptr<StatusController> controller) {
    m_renderer->setStatusController(controller);
    m_denoiser->setStatusController(std::move(controller));
}

QImage FileImageOfflineRender::render(int width, int height) { return m_renderer->render(width, height); }

QImage FileImageOfflineRender::denoise(const QImage& image) { return m_denoiser->denoise(image); }

std::shared_ptr<CameraController> FileImageOfflineRender::cameraController() const {
    return m_renderer->cameraController();
}
