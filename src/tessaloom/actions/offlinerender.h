#pragma once

#include <QImage>

#include <memory>

class CameraController;
class StatusController;

// What a screenshot or video job needs of the offline renderer and the
// denoiser. The job owns it and calls it from its pool thread; its owner
// deletes it on the GUI thread. Tests put a recording stand-in here.
class OfflineRender {
public:
    OfflineRender() = default;
    OfflineRender(const OfflineRender&) = delete;
    OfflineRender& operator=(const OfflineRender&) = delete;
    virtual ~OfflineRender() = default;

    // The controller that receives the progress of render and denoise and
    // whose interruption stops a render under way.
    virtual void setStatusController(std::shared_ptr<StatusController> controller) = 0;
    // Null when interrupted or when no frame came.
    virtual QImage render(int width, int height) = 0;
    virtual QImage denoise(const QImage& image) = 0;
    virtual std::shared_ptr<CameraController> cameraController() const = 0;
};
