#pragma once

#include "interlacer/image.h"

#include "common/status.h"
#include "common/statuscontroller.h"

#include <QString>

#include <memory>

// What the job workers (interlacing, pitch tests, quilts) share: page sides
// in printer pixels, their reports, the failure that ends a job and the
// save that ends it. The workers keep their own, translated texts.
class WorkerJob {
public:
    enum class SaveResult { Saved, Interrupted, Failed };

    // The nearest whole number of pixels, halves away from zero; 0 for a
    // side that is not positive or does not fit.
    static unsigned int pixels(double inches, double resolution);
    static bool isPositive(double value);

    // A report with the builder's defaults for everything else.
    static void report(StatusController& controller, const QString& message, Status::State state, int value);
    // Logs the reason under the worker's name and ends the job's reports with
    // it, state Failed; the worker then emits its error signal.
    static void reportFailure(StatusController& controller, const char* worker, const QString& reason);

    // Writes the image as PNG under the controller. Saved once the file is
    // whole, whatever the controller says by then; Interrupted when the
    // controller stopped it before the file was touched; otherwise Failed,
    // with the reason in the image's errorString.
    static SaveResult save(Image& image, const QString& path,
                           const std::shared_ptr<StatusController>& controller,
                           const Image::SaveOptions& options = {});
};
