/*
 * Checks how a CameraController turns zoom, pan and rotation requests into a Cycles camera's field
 * of view and matrix. The fixture sets both sockets before binding, because setCamera takes the
 * camera's state at that moment as the base that later moves are measured from. Zoom is seen to
 * act on the field of view, pan and rotation on the matrix, and the tests read the result both
 * from the camera itself and from the controller's getters. One test leaves the controller unbound
 * to pin down its defaults.
 */
#include "render/cameracontroller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float Distance = 10.0f;

// The result of find_input is dereferenced unchecked, so the name must be an input the camera type
// really has.
const ccl::SocketType& socket(const ccl::Camera& camera, const char* name) {
    return *camera.type->find_input(ccl::ustring(name));
}

// A camera at (0, 0, -10) with a field of view of 90 degrees, bound to a controller.
class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest() {
        camera.set(socket(camera, "fov"), Pi / 2.0f);
        // The twelve values are three rows of four, and the fourth of each row is the translation.
        // That puts -10 in z.w, which is where the tests look for it.
        camera.set(socket(camera, "matrix"), ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -Distance));
        controller.setCamera(&camera, &mutex);
    }
    float fov() const { return camera.get_fov(); }
    ccl::Transform matrix() const { return camera.get_matrix(); }

    ccl::Camera camera;
    ccl::thread_mutex mutex;
    CameraController controller;
};

void expectTransformNear(const ccl::Transform& a, const ccl::Transform& b) {
    // Walks the three rows of four floats as one run of 12, starting at the first entry of the x
    // row. Entry 7 in a failure message is therefore y.w, the vertical translation.
    const float* p = &a.x.x;
    const float* q = &b.x.x;
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(p[i], q[i], 1e-5f) << "entry " << i;
}
} // namespace

TEST(CameraControllerUnbound, GettersGiveTheirDefaultsAndMovesAreIgnored) {
    CameraController controller;
    EXPECT_EQ(controller.zoom(), 1.0f);
    EXPECT_EQ(controller.maxZoom(), 1.0f);
    EXPECT_EQ(controller.minZoom(), 1.0f);
    EXPECT_EQ(controller.rotation(), 0.0f);
    EXPECT_EQ(controller.rotationAxis(), CameraController::Y);
    QSignalSpy updated(&controller, &CameraController::cameraUpdated);
    controller.zoomTo(2.0f);
    controller.pan(0.1f, 0.1f);
    controller.rotate(0.2f, CameraController::X);
    EXPECT_EQ(updated.count(), 0);

    EXPECT_STREQ(CameraController::staticMetaObject.className(), "CameraController");
    // Creating the object through the meta-object needs a constructor marked invokable. A failed
    // newInstance gives null, which the cast passes on, so the one check below covers both steps.
    std::unique_ptr<QObject> made(CameraController::staticMetaObject.newInstance());
    EXPECT_NE(qobject_cast<CameraController*>(made.get()), nullptr);
}

TEST_F(CameraControllerTest, ZoomKeepsTheFieldOfViewBetweenOneDegreeAndTheBase) {
    // The divisor is the tangent of half a degree. At a base of 90 degrees the half-angle tangent
    // is 1, so the largest zoom is about 114.6.
    const float maxZoom = std::tan(Pi / 4.0f) / 0.008726868f;
    EXPECT_FLOAT_EQ(controller.maxZoom(), maxZoom);
    struct Case {
        float factor;
        float zoom;
        float fov;
    };
    // Zoom divides the tangent of the half angle, not the angle: factor 2 gives 2 * atan(0.5),
    // about 0.927 rad, rather than 45 degrees. Factors below 1 end at the base view, and 1000 ends
    // at one degree.
    const Case cases[] = {
        {1.0f, 1.0f, Pi / 2.0f},          {0.5f, 1.0f, Pi / 2.0f},
        {0.0f, 1.0f, Pi / 2.0f},          {2.0f, 2.0f, 2.0f * std::atan(0.5f)},
        {maxZoom, maxZoom, 0.017453292f}, {1000.0f, maxZoom, 0.017453292f},
    };
    QSignalSpy updated(&controller, &CameraController::cameraUpdated);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        controller.zoomTo(c.factor);
        EXPECT_NEAR(controller.zoom(), c.zoom, c.zoom * 1e-4f);
        EXPECT_NEAR(fov(), c.fov, 1e-6f);
    }
    // One signal per call is expected even where the clamped value does not change, as with 0.5
    // straight after 1.0.
    EXPECT_EQ(updated.count(), static_cast<int>(std::size(cases)));

    controller.zoomTo(1.0f);
    // Stepping out at the lower limit must stay at 1. The step in that follows would miss 1.2 if
    // the limit had been undershot.
    controller.zoomOut();
    EXPECT_FLOAT_EQ(controller.zoom(), 1.0f);
    controller.zoomIn();
    EXPECT_NEAR(controller.zoom(), 1.2f, 1e-5f);
    EXPECT_EQ(matrix().z.w, -Distance); // zoom leaves the matrix alone
}

TEST_F(CameraControllerTest, PanMovesByFractionsOfTheViewAtThePrintPlane) {
    // Half of the extent 20 is 10, and the sign is reversed: a positive x fraction moves the
    // camera towards -x.
    controller.pan(0.5f, 0.0f); // view extent 20 at distance 10 and 90 degrees
    EXPECT_NEAR(matrix().x.w, -10.0f, 1e-5f);
    EXPECT_NEAR(controller.panX(), -10.0f, 1e-5f);
    controller.panTo(0.0f, 0.0f);
    // At zoom 2 the half-angle tangent is 0.5, so the extent shrinks to 10 and the same fraction
    // moves the camera by 5 only.
    controller.zoomTo(2.0f);
    controller.pan(0.5f, 0.0f);
    EXPECT_NEAR(matrix().x.w, -5.0f, 1e-5f);

    controller.panTo(0.0f, 0.0f);
    controller.zoomTo(1.0f);
    // Pans add up: two steps of 0.1 move by -2 each and must end where a single step of 0.2 does,
    // at -4.
    controller.pan(0.1f, 0.0f);
    controller.pan(0.1f, 0.0f);
    const float twice = controller.panX();
    controller.panTo(0.0f, 0.0f);
    controller.pan(0.2f, 0.0f);
    EXPECT_NEAR(controller.panX(), twice, 1e-5f);

    controller.panTo(0.0f, 0.0f);
    controller.pan(0.0f, 0.25f); // screen y grows downwards, scene y upwards: the sign is kept
    EXPECT_NEAR(controller.panY(), 5.0f, 1e-5f);
    controller.panTo(0.0f, 0.0f);
    // Compared exactly, so panTo has to set the position afresh; undoing the earlier pans by
    // subtraction could leave a rounding residue.
    EXPECT_EQ(matrix(), ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -Distance));
}

TEST_F(CameraControllerTest, RotationIsAbsoluteAboutTheOriginAndTurnsThePan) {
    const float phi = 0.3f;
    struct Case {
        CameraController::RotationAxis axis;
        double x, y, z;
    };
    // The cases run without a reset between them. The second one can give x = 0 only if turning
    // about X replaces the earlier turn about Y.
    const Case cases[] = {
        {CameraController::Y, -Distance * std::sin(phi), 0.0, -Distance * std::cos(phi)},
        {CameraController::X, 0.0, Distance * std::sin(phi), -Distance * std::cos(phi)},
    };
    for (const Case& c : cases) {
        controller.rotate(phi, c.axis);
        const CameraController::Position p = controller.position();
        EXPECT_NEAR(p.x(), c.x, 1e-5);
        EXPECT_NEAR(p.y(), c.y, 1e-5);
        EXPECT_NEAR(p.z(), c.z, 1e-5);
        EXPECT_EQ(controller.rotationAxis(), c.axis);
    }

    controller.rotate(0.3f, CameraController::Y);
    // The expected matrix holds the 0.1 about X alone, with nothing left of the 0.3 about Y.
    controller.rotate(0.1f, CameraController::X);
    const float c = std::cos(0.1f);
    const float s = std::sin(0.1f);
    expectTransformNear(matrix(),
                        ccl::make_transform(1, 0, 0, 0, 0, c, -s, s * Distance, 0, s, c, -c * Distance));

    // A pan made before turning is turned with the camera.
    controller.rotate(0.0f, CameraController::Y);
    // The pan puts the camera at (1, 0, -10). A quarter turn about Y then carries that point to
    // (-10, 0, -1), which is where the -1 in z comes from.
    controller.panTo(1.0f, 0.0f);
    controller.rotate(Pi / 2.0f, CameraController::Y);
    EXPECT_NEAR(controller.position().x(), -Distance, 1e-5);
    EXPECT_NEAR(controller.position().z(), -1.0, 1e-5);

    // Rebinding resets the matrices but keeps the last angle.
    controller.setCamera(&camera, &mutex);
    EXPECT_FLOAT_EQ(controller.rotation(), Pi / 2.0f);
    EXPECT_EQ(controller.zoom(), 1.0f);
    EXPECT_EQ(controller.panX(), 0.0f);
}
