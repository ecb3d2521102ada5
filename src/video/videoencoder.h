#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class FrameStore;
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

    // The first failure to write the video, empty while there is none. A
    // failed video leaves any earlier file of the same name as it was.
    QString errorString() const { return m_errorString; }

protected:
    // Records the first failure and reports it on the controller (state Failed).
    void fail(const QString& message);

    // Reads the stored frames back in encoding order (forward, then backwards when asked)
    // and hands each readable one to encode with its index, reporting "Encoding image
    // %1 of %2" before each. Stops taking frames once the controller is interrupted.
    void encodeStoredFrames(const FrameStore& frames, bool backAndForth,
                            const std::function<void(const QImage& image, qsizetype index)>& encode);

    std::shared_ptr<StatusController> m_statusController;

private:
    QString m_errorString;
};
