/*
 * Carries progress out of the library and interruption back into it. An object with a controller
 * puts its report into the thread's callback slot, progressMonitor calls it with a percentage, and
 * a false answer reaches the library as MagickFail. The object must therefore outlive the
 * operation and be destroyed on the thread that made it.
 */
#include "interlacer/imageprogress.h"

#include "common/statusbuilder.h"

#include <Magick++.h>

#include <algorithm>
#include <functional>

namespace {
thread_local std::function<bool(int)> t_progressCallback;

MagickPassFail progressMonitor(const char*, const MagickLib::magick_int64_t quantum,
                               const MagickLib::magick_uint64_t span, MagickLib::ExceptionInfo*) {
    if (!t_progressCallback || span == 0)
        return MagickPass;
    // Quantum 50 of span 200 gives 25; the clamp also keeps the value within the std::uint8_t that
    // report casts it to.
    const int percentage = std::clamp(static_cast<int>(quantum * 100.0 / static_cast<double>(span)), 0, 100);
    return t_progressCallback(percentage) ? MagickPass : MagickFail;
}
} // namespace

ImageProgress::ImageProgress(std::shared_ptr<StatusController> controller, QString message)
    : m_controller(std::move(controller))
    , m_message(std::move(message)) {
    if (m_controller)
        t_progressCallback = [this](int percentage) { return report(percentage); };
}

ImageProgress::~ImageProgress() {
    // The slot is emptied, not handed back to an earlier object, so a thread has one reporting
    // object at a time.
    if (m_controller)
        t_progressCallback = nullptr;
}

bool ImageProgress::report(int percentage) {
    m_controller->setStatus(StatusBuilder::builder()
                                ->setMessage(m_message)
                                ->setValue(static_cast<std::uint8_t>(percentage))
                                ->setIndeterminate(false)
                                ->setInterruptible(true)
                                ->setState(Status::Running)
                                ->build());
    if (m_controller->isInterrupted()) {
        m_interrupted = true;
        return false;
    }
    return true;
}

void ImageProgress::installMonitor() { MagickLib::SetMonitorHandler(&progressMonitor); }
