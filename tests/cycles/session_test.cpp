/*
 * Renders small scenes through a whole session and checks the frames that a recording driver
 * keeps. The usual path is to build the scene, reset with size and samples, start, wait, and then
 * read the record. The record and the progress log are shared with the rendering side, so one
 * mutex guards both. The later tests change the order of those calls to pin down what reset,
 * cancel, pause and start do in between.
 */
#include "recordingdriver.h"
#include "testscene.h"

#include "cycles/session/session.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {
constexpr float Distance = 10.0f;
// The camera and the panels both get this size, which is why fixed pixel areas can be matched to
// parts of a panel.
constexpr float Half = 2.0f;

// A session on the test scene with a recording driver and a progress log.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        ccl::SessionParams params;
        params.samples = 4;
        session = std::make_unique<ccl::Session>(params, ccl::SceneParams());
        // The record and mutex are declared further down but have initialisers there, so they
        // already exist when this body runs.
        session->set_display_driver(std::make_unique<RecordingDriver>(record, mutex));
        session->progress.set_update_callback([this] {
            std::scoped_lock lock(*mutex);
            progress.push_back(session->progress.get_progress());
        });
        TestScene::setCamera(scene(), Distance, Half);
        TestScene::setWorld(scene(), {0, 0, 0});
    }
    // The callback captures this fixture, so it is taken out before any member is destroyed.
    ~SessionTest() override { session->progress.set_update_callback({}); }

    ccl::Scene* scene() { return session->scene.get(); }

    // Hands over the settings without starting anything, so tests can put other calls between
    // reset and start.
    void reset(int width, int height, int samples, bool background) {
        ccl::SessionParams params;
        params.samples = samples;
        params.background = background;
        ccl::BufferParams buffer;
        buffer.width = buffer.full_width = width;
        buffer.height = buffer.full_height = height;
        session->reset(params, buffer);
    }

    // Returns once the render has finished, so a snapshot taken afterwards holds the final frame.
    void render(int width, int height, int samples, bool background = true) {
        reset(width, height, samples, background);
        session->start();
        session->wait();
    }

    // Returns a copy, so the caller can read it without the lock. It must not be called with the
    // mutex held, because std::mutex can't be locked twice by one thread.
    RecordingDriver::Record snapshot() {
        std::scoped_lock lock(*mutex);
        return *record;
    }

    // Mean colour of the pixels [x0, x1) x [y0, y1); y = 0 is the bottom row.
    ccl::float3 mean(int x0, int y0, int x1, int y1) {
        const RecordingDriver::Record r = snapshot();
        ccl::float3 sum;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Three floats per pixel, row by row: in a frame 32 wide, x = 5, y = 2 starts at
                // (2 * 32 + 5) * 3 = 207. The area must lie inside the frame and hold at least one
                // pixel, since the sum is divided by its size.
                const float* p = &r.rgb[static_cast<std::size_t>((y * r.width + x) * 3)];
                sum += ccl::make_float3(p[0], p[1], p[2]);
            }
        return sum / static_cast<float>((x1 - x0) * (y1 - y0));
    }

    QString quadrantTexture() {
        QImage image(64, 64, QImage::Format_RGB32);
        const QColor colors[4] = {Qt::red, Qt::green, Qt::blue,
                                  Qt::white}; // top-left, top-right, bottom-left, -right
        // Row 0 of a QImage is the top, unlike the recorded frame. The two comparisons make the
        // index: x = 40, y = 10 gives 0 * 2 + 1 = 1, green.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixelColor(x, y, colors[(y >= 32) * 2 + (x >= 32)]);
        const QString path = folder.filePath("quadrants.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Members are destroyed in reverse order, so the session goes first, while the folder with its
    // textures, the mutex and the log still exist.
    QTemporaryDir folder;
    std::shared_ptr<RecordingDriver::Record> record = std::make_shared<RecordingDriver::Record>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::vector<double> progress;
    std::unique_ptr<ccl::Session> session;
};

void expectColor(ccl::float3 actual, ccl::float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST_F(SessionTest, TexturedPanelShowsUprightAndUnmirroredBehindGlassOfIndexOne) {
    const std::string texture = quadrantTexture().toStdString();
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {0, 0, 0}, texture), Half, 0.0f, false,
                         true);
    TestScene::addSquare(scene(), TestScene::glassShader(scene(), 1.0f), 5.0f, -1.0f, true, false);
    render(32, 32, 4);
    const RecordingDriver::Record r = snapshot();
    ASSERT_EQ(r.width, 32);
    ASSERT_EQ(r.height, 32);
    // Each quadrant is 16 pixels wide; the areas stay 4 pixels away from its edges, so colours
    // mixed at a border don't count. Four different colours would show a flip in either direction.
    expectColor(mean(4, 20, 12, 28), {1, 0, 0}, 0.02f); // top left
    expectColor(mean(20, 20, 28, 28), {0, 1, 0}, 0.02f); // top right
    expectColor(mean(4, 4, 12, 12), {0, 0, 1}, 0.02f);   // bottom left
    expectColor(mean(20, 4, 28, 12), {1, 1, 1}, 0.02f);  // bottom right
}

TEST_F(SessionTest, FresnelReflectionAtNormalIncidence) {
    struct Case {
        const char* name;
        ccl::float3 panel;
        ccl::float3 world;
        float ior;
        float expected;
    };
    // At 1.57 the share reflected head-on is (0.57 / 2.57)^2 = 0.0492, leaving 0.9508 to pass. The
    // sheet counts as one surface; two would reflect nearly twice as much.
    const Case cases[] = {
        {"white panel, black world: transmitted part", {1, 1, 1}, {0, 0, 0}, 1.57f, 1.0f - 0.0492f},
        {"black panel, white world: reflected part", {0, 0, 0}, {1, 1, 1}, 1.57f, 0.0492f},
        {"index 1: the sheet vanishes", {1, 1, 1}, {0, 0, 0}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rendering has to stop before the nodes it may be using are deleted.
        session->cancel();
        while (!scene()->objects.empty())
            scene()->delete_node(scene()->objects.back());
        while (!scene()->geometry.empty())
            scene()->delete_node(scene()->geometry.back());
        // The world is set after this call because the reset makes new default shaders. The camera
        // survives it and needs no second setup.
        scene()->reset();
        TestScene::setWorld(scene(), c.world);
        TestScene::addSquare(scene(), TestScene::emissionShader(scene(), c.panel, ""), Half, 0.0f, false,
                             false);
        TestScene::addSquare(scene(), TestScene::glassShader(scene(), c.ior), 5.0f, -1.0f, true, false);
        render(32, 32, 16);
        expectColor(mean(8, 8, 24, 24), ccl::make_float3(c.expected), 0.006f);
    }
}

TEST_F(SessionTest, MissingTextureShowsMagenta) {
    // The emission colour is black, so magenta can come from nothing but the texture that failed
    // to load.
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {0, 0, 0}, "/no/such/texture.png"), Half,
                         0.0f, false, true);
    render(8, 8, 1);
    expectColor(mean(2, 2, 6, 6), {1, 0, 1}, 1e-3f);
}

TEST_F(SessionTest, SameSampleCountGivesTheSameFrame) {
    const std::string texture = quadrantTexture().toStdString();
    const auto build = [&](ccl::Scene* s) {
        TestScene::setCamera(s, Distance, Half);
        TestScene::addSquare(s, TestScene::emissionShader(s, {0, 0, 0}, texture), Half, 0.0f, false, true);
        TestScene::addSquare(s, TestScene::glassShader(s, 1.57f), 5.0f, -1.0f, true, false);
    };
    build(scene());
    render(24, 16, 3);
    const std::vector<float> first = snapshot().rgb;

    ccl::Session other{ccl::SessionParams(), ccl::SceneParams()};
    auto otherRecord = std::make_shared<RecordingDriver::Record>();
    other.set_display_driver(std::make_unique<RecordingDriver>(otherRecord, mutex));
    build(other.scene.get());
    TestScene::setWorld(other.scene.get(), {0, 0, 0});
    ccl::SessionParams params;
    params.samples = 3;
    params.background = true;
    params.threads = 2; // another thread count must not change the result
    ccl::BufferParams buffer;
    buffer.width = buffer.full_width = 24;
    buffer.height = buffer.full_height = 16;
    other.reset(params, buffer);
    other.start();
    other.wait();
    std::scoped_lock lock(*mutex);
    // The floats must be equal exactly, with no tolerance: 24 * 16 * 3 = 1152 values.
    EXPECT_EQ(otherRecord->rgb, first);
}

TEST_F(SessionTest, InteractiveSessionDeliversEveryPassAndBackgroundOnlyTheLast) {
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {1, 1, 1}, ""), Half, 0.0f, false,
                         false);
    render(16, 16, 4, false);
    EXPECT_EQ(snapshot().frames, 4);
    {
        // The lock ends with this block. The progress callback takes the same mutex, so holding it
        // through the next render would block that render for good.
        std::scoped_lock lock(*mutex);
        EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
        progress.clear();
    }
    render(16, 16, 4, true);
    // The record counts on across renders: 4 frames from the interactive run plus 1 from the
    // background run. Progress is still reported for each of the 4 passes.
    EXPECT_EQ(snapshot().frames, 5);
    std::scoped_lock lock(*mutex);
    EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST_F(SessionTest, ResetDuringRenderRestartsWithTheNewSizeAndSamples) {
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {1, 1, 1}, ""), Half, 0.0f, false,
                         false);
    // The sample count is huge so that the second reset arrives long before this render could
    // finish.
    reset(64, 64, 1000000, false);
    session->start();
    reset(16, 8, 2, false);
    session->wait();
    const RecordingDriver::Record r = snapshot();
    EXPECT_EQ(r.width, 16);
    EXPECT_EQ(r.height, 8);
    EXPECT_DOUBLE_EQ(session->progress.get_progress(), 1.0);
}

TEST_F(SessionTest, ResetCopiesTheCameraAtTheTimeOfTheReset) {
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {1, 1, 1}, ""), Half, 0.0f, false,
                         false);
    reset(8, 8, 1, true);
    // Looking away from the panel, but without a reset: the render keeps the earlier camera.
    scene()->camera->set(TestScene::socket(scene()->camera, "matrix"),
                         ccl::make_transform(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -Distance));
    session->start();
    session->wait();
    expectColor(mean(2, 2, 6, 6), {1, 1, 1}, 1e-3f);
    // render() resets first and so picks up the turned camera, which now sees just the black
    // world.
    render(8, 8, 1);
    expectColor(mean(2, 2, 6, 6), {0, 0, 0}, 1e-3f);
}

TEST_F(SessionTest, CancelStopsAndStartRendersTheLastResetAgain) {
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {1, 1, 1}, ""), Half, 0.0f, false,
                         false);
    reset(64, 64, 1000000, false);
    session->start();
    session->cancel();
    session->cancel(); // idempotent
    session->wait();   // nothing pending after a cancel
    EXPECT_LT(session->progress.get_progress(), 1.0);

    render(8, 8, 2, false);
    EXPECT_DOUBLE_EQ(session->progress.get_progress(), 1.0);
    const int frames = snapshot().frames;
    // Cancel keeps the settings of the last reset, so a plain start renders the same 2 samples
    // again and adds 2 frames.
    session->cancel();
    session->start();
    session->wait();
    EXPECT_EQ(snapshot().frames, frames + 2);
}

TEST_F(SessionTest, ResetsWhilePausedAreRenderedOnResume) {
    TestScene::addSquare(scene(), TestScene::emissionShader(scene(), {1, 1, 1}, ""), Half, 0.0f, false,
                         false);
    session->set_pause(true);
    reset(8, 8, 2, false);
    session->start();
    // Replaces the 8 x 8 request before anything is rendered. After the resume there are 2 frames
    // in all, not 4, and they are 4 wide.
    reset(4, 4, 2, false);
    EXPECT_EQ(snapshot().frames, 0);
    session->set_pause(false);
    session->wait();
    EXPECT_EQ(snapshot().frames, 2);
    EXPECT_EQ(snapshot().width, 4);
}

TEST_F(SessionTest, EmptyBufferRendersNothingAndDrawReachesTheDriver) {
    // An empty size must still let wait() return, or the test would hang here.
    render(0, 0, 4);
    EXPECT_EQ(snapshot().frames, 0);
    session->draw();
    EXPECT_EQ(snapshot().draws, 1);
    // The fixture shares ownership of the record, so it outlives the driver removed here.
    session->set_display_driver(nullptr);
    session->draw(); // no driver: nothing happens
}
