#pragma once

#include "cycles/device/device.h"
#include "cycles/scene/scene.h"
#include "cycles/session/buffers.h"
#include "cycles/session/display_driver.h"
#include "cycles/util/progress.h"

#include <memory>

namespace ccl {

class SessionWorker;

struct SessionParams {
    DeviceInfo device;
    bool background = false;
    // Below 1 renders one sample.
    int samples = 1024;
    // 0 uses every core.
    int threads = 0;
    bool use_auto_tile = true;
    int tile_size = 2048;
    bool use_resolution_divider = true;
};

// A path-tracing session over one scene. Rendering runs on a thread of the session's own,
// which delivers frames to the display driver; every call below may come from any thread.
//
// reset() records the next frame size and sample count and copies the camera (under the
// scene's mutex); a pass in flight is abandoned and rendering restarts at sample 0.
// Interactive sessions deliver a frame after every sample pass and then idle; background
// sessions deliver the finished frame before wait() returns.
class Session {
public:
    Session(const SessionParams& sessionParams, const SceneParams& sceneParams);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void set_display_driver(std::unique_ptr<DisplayDriver> driver);

    void reset(const SessionParams& sessionParams, const BufferParams& bufferParams);
    void start();
    void set_pause(bool pause);
    void wait();
    void cancel(bool quick = false);
    void draw();

    std::unique_ptr<Scene> scene;
    Progress progress;

private:
    std::unique_ptr<SessionWorker> m_worker;
};

} // namespace ccl
