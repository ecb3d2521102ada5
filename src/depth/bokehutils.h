#pragma once

#include "common/statuscontroller.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

// Depth-of-field blur: pixels at or in front of the focal depth stay sharp, the
// others are blurred the more the further behind it they lie, in the image's
// own colours: the result keeps its QColorSpace. blur() reports
// from the calling thread and spreads each pass over the threads of the global
// pool that are free (see BandRunner); the result does not depend on how many.
class BokehUtils final {
public:
    struct Settings {
        float focusDepth = 0.0f;   // focal plane on the depth map's 0..1 scale
        float blurAmount = 0.0f;   // the user's blur strength, 0 gives no blur
        float maxBlurRatio = 0.0f; // largest radius as a fraction of the longer side
        std::int32_t passes = 1;
    };

    // Returns a null image when interrupted or when an input is null. A null
    // controller is allowed: then nothing is reported and nothing interrupts.
    static QImage blur(const std::shared_ptr<StatusController>& controller, const QImage& image,
                       const QImage& depthMap, const Settings& settings);

    // blur() on the global pool; a null result becomes "Cancelled" or "Blur failed".
    static QFuture<std::expected<QImage, QString>>
    blurAsync(const std::shared_ptr<StatusController>& controller, QImage image, QImage depthMap,
              const Settings& settings);
};
