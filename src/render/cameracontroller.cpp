/*
 * Steers a camera by keeping the matrix and field of view found in setCamera as a base, with zoom,
 * pan and rotation applied on top. Each move checks bound(), updates its own part, writes the
 * result to the camera and emits cameraUpdated. The write helpers rely on that check and hold the
 * lock only for the access itself, so they have let go of it when the signal goes out.
 */
#include "render/cameracontroller.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
constexpr float ZoomStep = 1.2f;
constexpr float OneDegree = 0.017453292f;
constexpr float TanHalfDegree = 0.008726868f;

const ccl::SocketType& cameraSocket(const ccl::Camera* camera, const char* name) {
    return *camera->type->find_input(ccl::ustring(name));
}

ccl::Transform rotationAbout(CameraController::RotationAxis axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    if (axis == CameraController::X)
        return ccl::make_transform(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0);
    return ccl::make_transform(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0);
}

// Locks the scene's mutex when there is one.
class OptionalLock {
public:
    explicit OptionalLock(ccl::thread_mutex* mutex)
        : m_mutex(mutex) {
        if (m_mutex)
            m_mutex->lock();
    }
    ~OptionalLock() {
        if (m_mutex)
            m_mutex->unlock();
    }
    // A copy would unlock the same mutex a second time.
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    ccl::thread_mutex* m_mutex;
};
} // namespace

CameraController::CameraController(QObject* parent)
    : QObject(parent) {}

void CameraController::setCamera(ccl::Camera* camera, ccl::thread_mutex* sceneMutex) {
    m_camera = camera;
    m_sceneMutex = sceneMutex;
    m_zoom = 1.0f;
    m_rotation = ccl::transform_identity();
    m_pan = ccl::transform_identity();
    if (!m_camera) {
        m_baseFov = 0.0f;
        return;
    }
    OptionalLock lock(m_sceneMutex);
    m_baseFov = m_camera->get_float(cameraSocket(m_camera, "fov"));
    m_base = m_camera->get_transform(cameraSocket(m_camera, "matrix"));
}

void CameraController::releaseCamera(const ccl::Camera* camera) {
    if (!m_camera || m_camera != camera)
        return;
    m_camera = nullptr;
    m_sceneMutex = nullptr;
}

bool CameraController::bound() const {
    if (!m_camera)
        qWarning() << "CameraController: no camera bound; the move is ignored";
    return m_camera != nullptr;
}

void CameraController::writeFov(float fov) {
    OptionalLock lock(m_sceneMutex);
    m_camera->set(cameraSocket(m_camera, "fov"), fov);
}

// The product applies the base first, then the pan, then the rotation about the origin, so the pan
// turns along with the rotation.
void CameraController::writeMatrix() {
    const ccl::Transform matrix = m_rotation * m_pan * m_base;
    OptionalLock lock(m_sceneMutex);
    m_camera->set(cameraSocket(m_camera, "matrix"), matrix);
}

// The lock is dropped on return, which lets pan go on to writeMatrix, where it is taken again.
float CameraController::currentFov() const {
    OptionalLock lock(m_sceneMutex);
    return m_camera->get_float(cameraSocket(m_camera, "fov"));
}

void CameraController::zoomTo(float zoom) {
    if (!bound())
        return;
    // Zoom is a ratio of half-angle tangents. With a base of 90 degrees t0 is 1, so zoom 2 gives 2
    // * atan(0.5), about 53 degrees.
    const float t0 = std::tan(m_baseFov / 2.0f);
    float fov = 2.0f * std::atan(t0 / zoom);
    fov = std::max(fov, OneDegree);
    // The base is applied last, so it wins even when it is below one degree. The stored zoom is
    // then derived from the clamped angle: asking for 0.5 stores 1.
    fov = std::min(m_baseFov, fov);
    // A camera without a field of view cannot zoom; keep the factor finite.
    m_zoom = m_baseFov > 0.0f ? t0 / std::tan(fov / 2.0f) : 1.0f;
    writeFov(fov);
    emit cameraUpdated();
}

void CameraController::zoomIn() { zoomTo(m_zoom * ZoomStep); }

void CameraController::zoomOut() { zoomTo(m_zoom / ZoomStep); }

void CameraController::pan(float dx, float dy) {
    if (!bound())
        return;
    // Width of the view at the plane z = 0. At distance 10 with a half-angle tangent of 0.5 it is
    // 10, so dx = 0.1 moves the camera by -1; zooming in shortens the step.
    const float extent = std::fabs(m_base.z.w) * 2.0f * std::tan(currentFov() / 2.0f);
    m_pan = m_pan * ccl::transform_translate(-dx * extent, dy * extent, 0.0f);
    writeMatrix();
    emit cameraUpdated();
}

void CameraController::panTo(float x, float y) {
    if (!bound())
        return;
    m_pan = ccl::transform_translate(x, y, 0.0f);
    writeMatrix();
    emit cameraUpdated();
}

void CameraController::rotate(float angle, RotationAxis axis) {
    if (!bound())
        return;
    m_rotationAngle = angle;
    m_rotationAxis = axis;
    // The angle is absolute, in radians, and replaces the earlier turn, so turns about the two
    // axes do not combine.
    m_rotation = rotationAbout(axis, angle);
    writeMatrix();
    emit cameraUpdated();
}

CameraController::Position CameraController::position() const {
    if (!m_camera) {
        qWarning() << "CameraController: no camera bound";
        return {0.0, 0.0, 0.0};
    }
    OptionalLock lock(m_sceneMutex);
    const ccl::Transform matrix = m_camera->get_transform(cameraSocket(m_camera, "matrix"));
    return {matrix.x.w, matrix.y.w, matrix.z.w};
}

float CameraController::maxZoom() const {
    if (m_baseFov <= 0.0f)
        return 1.0f;
    // Matches the one-degree floor in zoomTo: a base of 90 degrees allows a zoom of about 114.6.
    return std::tan(m_baseFov / 2.0f) / TanHalfDegree;
}
