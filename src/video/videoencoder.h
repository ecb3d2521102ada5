#pragma once

#include <QImage>

#include <memory>

class StatusController;

// Sink of the frames of one video: begin(), addFrame() per frame, end().
// An encoder serves exactly one video and is used from one thread.
class VideoEncoder {
public:
    VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    virtual ~VideoEncoder();

    virtual void begin() = 0;
    virtual void addFrame(const QImage& frame) = 0;
    virtual void end() = 0;

    void setStatusController(std::shared_ptr<StatusController> statusController);

protected:
    std::shared_ptr<StatusController> m_statusController;
};
