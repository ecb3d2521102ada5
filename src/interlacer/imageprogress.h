#pragma once

#include "common/statuscontroller.h"

#include <QString>

#include <memory>

// Progress of one image-library operation on the calling thread. The library
// calls one process-wide monitor, installed once; the monitor forwards to the
// callback of the thread that runs the operation, so operations on several
// threads never see each other's controller.
class ImageProgress {
public:
    // Reports the operation's percentage to the controller under the message;
    // an interrupted controller makes the library abandon the operation.
    ImageProgress(std::shared_ptr<StatusController> controller, QString message);
    ~ImageProgress();
    ImageProgress(const ImageProgress&) = delete;
    ImageProgress& operator=(const ImageProgress&) = delete;

    bool wasInterrupted() const { return m_interrupted; }

    static void installMonitor();

private:
    bool report(int percentage);

    std::shared_ptr<StatusController> m_controller;
    QString m_message;
    bool m_interrupted = false;
};
