#pragma once

#include "data/imagerenderingtype.h"

#include <QImage>
#include <QString>

#include <expected>
#include <memory>

class OfflineRender;
class StatusController;

// Renders one frame of the simulated print, a single image or a red-cyan
// anaglyph of two renders, each optionally denoised, for the screenshot and
// video jobs. While a render or denoise step runs, the inner controller's
// reports are passed on to the report controller under the step's message,
// their value mapped into the step's share of the bar. Used on the job's
// pool thread.
class SimulationFrameRenderer final {
public:
    enum class Stop { Interrupted, Failed };
    using Result = std::expected<QImage, Stop>;

    // job: the controller whose interruption ends the work.
    SimulationFrameRenderer(OfflineRender& render, std::shared_ptr<StatusController> inner,
                            std::shared_ptr<StatusController> reports, std::shared_ptr<StatusController> job);

    Result single(int width, int height, bool denoise) const;
    // Left eye at rotation + halfEyeAngle, right eye at rotation - halfEyeAngle,
    // about the camera's current axis; the camera is left at the right eye.
    Result anaglyph(int width, int height, bool denoise, double halfEyeAngle,
                    const ImageRenderingType& type) const;

    // The message of a job whose render gave no image although nobody interrupted it.
    static QString renderingFailedMessage();

private:
    struct Step;
    Result render(int width, int height, const Step& step) const;
    Result denoised(const QImage& image, const Step& step) const;
    bool interrupted() const;

    OfflineRender& m_render;
    std::shared_ptr<StatusController> m_inner;
    std::shared_ptr<StatusController> m_reports;
    std::shared_ptr<StatusController> m_job;
};
