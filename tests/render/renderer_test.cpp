/*
 * Drives a Renderer with a driver that records frames and checks what comes out: frame sizes, the
 * camera's view plane, and the signals of the status and camera controllers. The fixture shares
 * one FrameRecord with every driver its renderer asks for, while a scene factory hands the
 * ccl::Scene back to the test. A test usually sets up the scene, renders or restarts, waits, and
 * only then compares the record and the plane. Full-size interactive passes depend on a timer, so
 * those tests have to run the event loop rather than just block on the renderer.
 */
#include "framerecorder.h"

#include "render/renderer.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/scene.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Leaves the scene empty (every ray meets the world) and remembers it, so that tests
// can read the camera's view plane.
class ProbeFactory final : public SceneFactory {
public:
    explicit ProbeFactory(ccl::Scene** seen)
        : m_seen(seen) {}
    // Runs inside setupScene, so the pointer is set by the time that call returns. The scene is
    // borrowed: it belongs to the renderer's session and must not be read after the renderer is
    // gone.
    void populateScene(ccl::Scene* scene) override { *m_seen = scene; }

private:
    ccl::Scene** m_seen;
};

// Holds a view plane in which the shorter side of the picture spans -1 to 1 and the longer side
// grows by the aspect ratio: 800 x 600 gives 1.3333 across and 1 upwards.
struct Plane {
    float left, right, bottom, top;
};

class RendererTest : public ::testing::Test {
protected:
    // The renderer calls this lambda for each session it starts, once during its own construction
    // and again for a new scene. The count is raised under the record's mutex because tests and
    // drivers share it.
    RendererTest()
        : renderer([this] {
            {
                std::scoped_lock lock(record->mutex);
                ++record->sessions;
            }
            return std::make_unique<RecordingDriver>(record);
        }) {
        renderer.setSamples(1);
    }

    void setupScene() { renderer.setupScene(std::make_unique<ProbeFactory>(&scene)); }

    // Copies the four edges while holding the scene's mutex, so the comparison in expectPlane
    // works on one consistent state even if a session thread is busy with the scene.
    Plane plane() const {
        std::scoped_lock lock(scene->mutex);
        const ccl::BoundBox2D& p = scene->camera->viewplane;
        return {p.left, p.right, p.bottom, p.top};
    }

    void expectPlane(Plane expected) const {
        const Plane p = plane();
        EXPECT_NEAR(p.left, expected.left, 1e-3f);
        EXPECT_NEAR(p.right, expected.right, 1e-3f);
        EXPECT_NEAR(p.bottom, expected.bottom, 1e-3f);
        EXPECT_NEAR(p.top, expected.top, 1e-3f);
    }

    // Waits (through the event loop, which runs the settle timer) for a frame of that size.
    bool frameArrives(FrameRecord::Size size) {
        // Only the latest frame is compared, so a size that has already been followed by another
        // frame does not count. The limit is 20 seconds, after which the result is false.
        return QTest::qWaitFor([&] { return record->last() == size; }, 20000);
    }

    // Must stay declared above the renderer: members are built in this order, and the renderer's
    // constructor already runs the lambda that dereferences the record.
    std::shared_ptr<FrameRecord> record = std::make_shared<FrameRecord>();
    ccl::Scene* scene = nullptr;
    Renderer renderer;
};
} // namespace

TEST_F(RendererTest, NewSceneGetsTheViewPlaneOfTheRequestedSizeAndAFreshDriver) {
    EXPECT_EQ(record->sessions, 1);
    setupScene();
    EXPECT_EQ(record->sessions, 2);
    ASSERT_NE(scene, nullptr);
    expectPlane({-1, 1, -1, 1}); // never restarted: 100 x 100
}

TEST_F(RendererTest, InteractiveRestartShowsAQuarterSizePreviewThenTheFullSize) {
    struct Case {
        int width, height;
        FrameRecord::Size preview;
        Plane previewPlane;
        Plane fullPlane;
    };
    // The preview is a quarter of each side, rounded down but at least 1. For 7 x 100 that is 1 x
    // 25, so its plane reaches 25 upwards, while the full size gives 100 / 7 = 14.2857. For 5 x 3
    // both sides end at 1 and the preview plane is square.
    const Case cases[] = {
        {800, 600, {200, 150}, {-1.3333f, 1.3333f, -1, 1}, {-1.3333f, 1.3333f, -1, 1}},
        {7, 100, {1, 25}, {-1, 1, -25, 25}, {-1, 1, -14.2857f, 14.2857f}},
        {5, 3, {1, 1}, {-1, 1, -1, 1}, {-1.6667f, 1.6667f, -1, 1}},
    };
    setupScene();
    renderer.render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        renderer.restart(c.width, c.height);
        // Checked before any waiting: the restart itself must already have put the preview's plane
        // on the camera.
        expectPlane(c.previewPlane);
        renderer.wait(); // the settle timer cannot fire while the test blocks here
        EXPECT_EQ(record->last(), c.preview);
        // Running the event loop here lets the settle timer fire, which starts the full-size pass.
        ASSERT_TRUE(frameArrives({c.width, c.height}));
        expectPlane(c.fullPlane);
    }
}

TEST_F(RendererTest, RestartsWithinTheSettleDelayGiveOneFullPassAtTheLastSize) {
    setupScene();
    renderer.render();
    renderer.restart(64, 48);
    renderer.restart(40, 40);
    ASSERT_TRUE(frameArrives({40, 40}));
    std::scoped_lock lock(record->mutex);
    // Previews of the first restart may be in the list, but at 16 x 12. A 64 x 48 entry could only
    // come from a full pass that the second restart should have replaced.
    EXPECT_EQ(std::count(record->sizes.begin(), record->sizes.end(), FrameRecord::Size{64, 48}), 0);
}

TEST_F(RendererTest, EmptyRestartKeepsTheViewPlaneAndRendersNothing) {
    setupScene();
    renderer.render();
    renderer.restart(50, 25);
    ASSERT_TRUE(frameArrives({50, 25}));
    renderer.restart(0, 0);
    renderer.wait();
    // A quarter of nothing is still raised to 1 x 1, so the preview does run and makes the plane
    // square; the 50 x 25 picture before it had a plane 2 wide to each side.
    EXPECT_EQ(record->last(), (FrameRecord::Size{1, 1}));
    expectPlane({-1, 1, -1, 1});
    // Counted after the preview has finished and before the event loop runs again, so any later
    // increase could only come from the full pass.
    const std::size_t frames = record->frameCount();
    QTest::qWait(300); // past the settle delay: the full pass has a 0 x 0 buffer
    renderer.wait();
    EXPECT_EQ(record->frameCount(), frames);
    expectPlane({-1, 1, -1, 1});
}

TEST_F(RendererTest, BackgroundRestartResetsAtOnceAtTheFullSize) {
    renderer.setInteractiveMode(false);
    setupScene();
    renderer.restart(192, 108);
    // Without interactive mode there is no preview and no timer: the plane is at 192 / 108 =
    // 1.7778 as soon as the restart returns, and a single frame follows.
    expectPlane({-1.7778f, 1.7778f, -1, 1});
    renderer.render();
    renderer.wait();
    EXPECT_EQ(record->last(), (FrameRecord::Size{192, 108}));
    EXPECT_EQ(record->frameCount(), 1u);
}

TEST_F(RendererTest, CameraMovedFromAWorkerRestartsOnThatThreadOnly) {
    renderer.setInteractiveMode(false);
    setupScene();
    renderer.restart(16, 16);
    const std::shared_ptr<CameraController> camera = renderer.cameraController();
    std::thread worker([&] {
        // As a video job does: move the camera, then render and wait, all on the worker.
        for (int frame = 0; frame < 3; ++frame) {
            camera->rotate(0.1f * frame, CameraController::Y);
            renderer.render();
            renderer.wait();
        }
    });
    worker.join();
    // At least one frame per render; the camera's own reset may add one when its pass
    // finishes before the render's reset arrives.
    const std::size_t frames = record->frameCount();
    EXPECT_GE(frames, 3u);
    // Nothing was queued to this thread: no late restart renders another frame.
    QCoreApplication::processEvents();
    renderer.wait();
    EXPECT_EQ(record->frameCount(), frames);
}

TEST_F(RendererTest, ProgressIsReportedAsRoundedPercentOnTheStatusController) {
    QSignalSpy statuses(renderer.statusController().get(), &StatusController::status);
    // Halves round up: 0.125 is 12.5 percent and gives 13, and 0.995 gives 100, while 0.994 is
    // 99.4 and stays at 99.
    const std::pair<double, int> cases[] = {{0.0, 0},    {0.125, 13},  {0.5, 50},
                                            {0.994, 99}, {0.995, 100}, {1.0, 100}};
    for (const auto& [progress, percent] : cases)
        emit renderer.progressUpdated(progress);
    ASSERT_EQ(statuses.count(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Status status = statuses.at(static_cast<int>(i)).at(0).value<Status>();
        EXPECT_EQ(status.getValue(), cases[i].second) << cases[i].first;
        EXPECT_EQ(status.getState(), Status::Initial);
        EXPECT_TRUE(status.isIndeterminate());
        EXPECT_TRUE(status.getMessage().isEmpty());
    }
}

TEST_F(RendererTest, ControllersCanBeReplacedAndNullInstallsFreshOnes) {
    // Holding the old controller keeps it alive after the replacement, so the spy on it can show
    // that the renderer has disconnected from it.
    const std::shared_ptr<StatusController> first = renderer.statusController();
    const auto replacement = std::make_shared<StatusController>();
    renderer.setStatusController(replacement);
    QSignalSpy oldSpy(first.get(), &StatusController::status);
    QSignalSpy newSpy(replacement.get(), &StatusController::status);
    emit renderer.progressUpdated(0.5);
    EXPECT_EQ(oldSpy.count(), 0);
    EXPECT_EQ(newSpy.count(), 1);
    renderer.setStatusController(replacement); // the same one: still one connection
    emit renderer.progressUpdated(0.5);
    // A second connection to the same controller would have delivered this one signal twice and
    // made the count 3.
    EXPECT_EQ(newSpy.count(), 2);
    renderer.setStatusController(nullptr);
    EXPECT_NE(renderer.statusController(), nullptr);
    // The test still owns the replacement, so its address cannot have been reused and the
    // comparison really tells two objects apart.
    EXPECT_NE(renderer.statusController(), replacement);

    const std::shared_ptr<CameraController> held = renderer.cameraController();
    renderer.setCameraController(held);
    EXPECT_EQ(renderer.cameraController(), held);
    renderer.setCameraController(nullptr);
    const std::shared_ptr<CameraController> fresh = renderer.cameraController();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, held);
    QSignalSpy moved(fresh.get(), &CameraController::cameraUpdated);
    fresh->rotate(0.2f, CameraController::Y); // unbound until the next scene: ignored
    EXPECT_EQ(moved.count(), 0);
    // Setting up a scene binds the controller installed by the null call, and from here the same
    // rotation is announced.
    setupScene();
    fresh->rotate(0.2f, CameraController::Y);
    EXPECT_EQ(moved.count(), 1);
}

// A controller shared beyond its renderer must not keep moving a camera that went with
// the session: when the scene goes, or the renderer takes another controller, it is
// unbound and ignores moves until it is bound again.
TEST(RendererCameraBinding, ControllersLetGoOfTheSceneCameraWhenItGoes) {
    // Places the scene camera 10 units in front of the origin.
    class CameraFactory final : public SceneFactory {
    public:
        explicit CameraFactory(ccl::Scene** seen)
            : m_seen(seen) {}
        void populateScene(ccl::Scene* scene) override {
            *m_seen = scene;
            // The twelve numbers are the three rows of the matrix: no rotation, with the last
            // column placing the camera at (0, 0, -10).
            ccl::Camera* camera = scene->camera;
            camera->set(*camera->type->find_input(ccl::ustring("matrix")),
                        ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -10));
        }

    private:
        ccl::Scene** m_seen;
    };
    enum class Leave { RendererDestroyed, ControllerReplaced };
    for (const Leave leave : {Leave::RendererDestroyed, Leave::ControllerReplaced}) {
        SCOPED_TRACE(leave == Leave::RendererDestroyed ? "renderer destroyed" : "controller replaced");
        auto record = std::make_shared<FrameRecord>();
        auto renderer =
            std::make_unique<Renderer>([record] { return std::make_unique<RecordingDriver>(record); });
        ccl::Scene* scene = nullptr;
        renderer->setupScene(std::make_unique<CameraFactory>(&scene));
        const std::shared_ptr<CameraController> shared = renderer->cameraController();
        // Turning about X swings the camera round the origin at distance 10, so z becomes -10 *
        // cos(0.3), about -9.553. This shows that the controller was bound before the test takes
        // the binding away.
        shared->rotate(0.3f, CameraController::X);
        ASSERT_NEAR(shared->position().z(), -10.0 * std::cos(0.3), 1e-4) << "bound to the scene camera";

        if (leave == Leave::RendererDestroyed)
            renderer.reset();
        else
            renderer->setCameraController(std::make_shared<CameraController>());

        // The spy starts only after the parting, so the earlier rotation is not counted and any
        // signal would come from the three moves below.
        QSignalSpy moved(shared.get(), &CameraController::cameraUpdated);
        shared->rotate(0.2f, CameraController::Y);
        shared->zoomTo(2.0f);
        shared->panTo(1.0f, 1.0f);
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(shared->position().z(), 0.0);
        EXPECT_FLOAT_EQ(shared->rotation(), 0.3f) << "the stored values stay";
        // When the renderer was destroyed the scene went with it and the pointer dangles, so the
        // camera may be read only in the replacement case.
        if (renderer) {
            std::scoped_lock lock(scene->mutex);
            const ccl::Transform matrix = scene->camera->get_matrix();
            EXPECT_NEAR(ccl::transform_get_column(&matrix, 3).z, -10.0 * std::cos(0.3), 1e-4)
                << "the replaced controller no longer turns the renderer's camera";
        }
    }
}
