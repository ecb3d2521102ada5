#pragma once

#include "common/statuscontroller.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class Canvas;

// The run both pitch-test workers share once they have logged their
// parameters: check the request, draw the test on a canvas of the page and
// write it as the print. Reports go to the controller; the worker turns a
// returned reason into its failure.
class PitchTestJob {
public:
    struct Page {
        QString outputFile;
        double horizontalResolution = 0;
        double verticalResolution = 0;
        unsigned int width = 0;
        unsigned int height = 0;
    };
    // Draws the test onto the canvas; the error is the test's reason.
    using Draw = std::function<std::expected<void, QString>(Canvas&)>;

    // The reason the job failed, or nothing when it completed or was interrupted.
    static std::optional<QString> run(const Page& page, double startSize, double endSize,
                                      const std::shared_ptr<StatusController>& controller, const Draw& draw);
};
