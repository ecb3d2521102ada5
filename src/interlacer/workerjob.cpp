/*
 * Stateless helpers that turn lengths into pixel counts, pass status to a controller and sort the
 * outcome of a save into three results.
 */
#include "interlacer/workerjob.h"

#include "common/statusbuilder.h"

#include <QDebug>

#include <cmath>
#include <cstdint>

unsigned int WorkerJob::pixels(double inches, double resolution) {
    const double value = std::round(inches * resolution);
    // The range is checked before the cast, since converting a double that does not fit is
    // undefined. NaN fails the comparison and gives 0; 8.5 inches at 720 per inch give 6120.
    return value > 0.0 && value < 4294967295.0 ? static_cast<unsigned int>(value) : 0;
}

bool WorkerJob::isPositive(double value) { return std::isfinite(value) && value > 0.0; }

void WorkerJob::report(StatusController& controller, const QString& message, Status::State state, int value) {
    // The value is narrowed to eight bits, so callers keep it within 0 to 255; 300 would arrive as
    // 44.
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(message)
                             ->setState(state)
                             ->setValue(static_cast<std::uint8_t>(value))
                             ->build());
}

void WorkerJob::reportFailure(StatusController& controller, const char* worker, const QString& reason) {
    qCritical().noquote() << QString("%1: %2").arg(worker, reason);
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(reason)
                             ->setDescription(reason)
                             ->setState(Status::Failed)
                             ->build());
}

WorkerJob::SaveResult WorkerJob::save(Image& image, const QString& path,
                                      const std::shared_ptr<StatusController>& controller,
                                      const Image::SaveOptions& options) {
    if (image.save(path, controller, options))
        return SaveResult::Saved;
    // Asked only after the save failed, so an interruption that comes too late does not hide a
    // written file. The controller may be null.
    if (image.wasInterrupted() || (controller && controller->isInterrupted()))
        return SaveResult::Interrupted;
    return SaveResult::Failed;
}
