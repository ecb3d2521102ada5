#pragma once

#include "common/statuscontroller.h"

#include <QImage>

#include <memory>

// Removes the residual path-tracing noise from a finished render and reports
// the progress on its status controller. Used by one job at a time, on the
// job's worker thread.
class ImageDenoiser {
public:
    ImageDenoiser();

    std::shared_ptr<StatusController> getStatusController() const;
    void setStatusController(std::shared_ptr<StatusController> statusController);

    // Any input format is accepted; the result is Format_RGB888 of the same
    // size. On a denoiser error a copy of the input is returned as it was.
    QImage denoise(const QImage& image) const;

    // The denoiser's progress callback: userPtr is the ImageDenoiser. Reports
    // "Denoising..." at round(progress × 100) % and always lets it go on.
    static bool progressMonitor(void* userPtr, double progress);

private:
    std::shared_ptr<StatusController> m_statusController;
};
