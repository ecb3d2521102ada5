#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <cstddef>
#include <expected>
#include <memory>
#include <vector>

class StatusController;

// Reads a video file or a list of images into frames in memory, in display
// order. Both operations block the calling thread, keep no state and report
// progress on the controller when one is given; interruption yields "Cancelled".
class VideoReader final {
public:
    using Frames = std::vector<QImage>;

    // Frames held at once are capped so that a long video cannot exhaust memory.
    static constexpr std::size_t DefaultMemoryLimit = std::size_t{4} << 30;

    // Every frame of the first video stream as RGB888 images, turned upright by the
    // stream's display matrix (to the nearest quarter turn, mirrored when it mirrors).
    static std::expected<Frames, QString> readVideoFile(const QString& path,
                                                        std::shared_ptr<StatusController> statusController,
                                                        std::size_t memoryLimit = DefaultMemoryLimit);
    // One upright image per path, in list order, as the view decoder reads it.
    static std::expected<Frames, QString>
    readImageSequence(const QList<QString>& paths, std::shared_ptr<StatusController> statusController,
                      std::size_t memoryLimit = DefaultMemoryLimit);

    VideoReader() = delete;
};
