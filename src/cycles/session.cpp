/*
 * Passes each session call on to the SessionWorker, which does the locking and owns the render
 * thread.
 */
#include "cycles/session/session.h"

#include "cycles/sessionworker.h"

namespace ccl {

Session::Session(const SessionParams&, const SceneParams& sceneParams)
    : scene(std::make_unique<Scene>(sceneParams))
    , m_worker(std::make_unique<SessionWorker>(*this)) {}

// The worker goes first: its destructor joins the render thread, which uses scene and progress
// until then.
Session::~Session() { m_worker.reset(); }

void Session::set_display_driver(std::unique_ptr<DisplayDriver> driver) {
    m_worker->set_display_driver(std::move(driver));
}
void Session::reset(const SessionParams& sessionParams, const BufferParams& bufferParams) {
    m_worker->reset(sessionParams, bufferParams);
}
void Session::start() { m_worker->start(); }
void Session::set_pause(bool pause) { m_worker->set_pause(pause); }
void Session::wait() { m_worker->wait(); }
void Session::cancel(bool) { m_worker->cancel(); }
void Session::draw() { m_worker->draw(); }

} // namespace ccl
