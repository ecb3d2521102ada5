#pragma once

#include "cycles/scene/camera.h"
#include "cycles/scene/scene.h"
#include "cycles/util/transform.h"

#include <QObject>

// Moves the camera of one simulation scene: zoom narrows the field of view, pan shifts
// the camera parallel to the print, rotation turns it about the print's centre. The
// camera matrix is always R x P x B. Shared by pointer between a renderer and its owner;
// used on one thread at a time. Writes to the camera hold the scene's lock when one was
// given to setCamera, so they never overlap the tracer copying the camera.
class CameraController final : public QObject {
    Q_OBJECT
public:
    enum RotationAxis { X = 0, Y = 1 };

    class Position {
    public:
        Position(double x, double y, double z)
            : m_x(x)
            , m_y(y)
            , m_z(z) {}
        double x() const { return m_x; }
        double y() const { return m_y; }
        double z() const { return m_z; }

    private:
        double m_x;
        double m_y;
        double m_z;
    };

    Q_INVOKABLE explicit CameraController(QObject* parent = nullptr);

    // The camera's field of view and matrix become the base; zoom, pan and turn start over.
    void setCamera(ccl::Camera* camera, ccl::thread_mutex* sceneMutex = nullptr);
    // Forgets the camera when it is the bound one (its scene is going); the stored zoom,
    // pan and turn stay readable, and moves are ignored until the next setCamera.
    void releaseCamera(const ccl::Camera* camera);

    void zoomTo(float zoom);
    void zoomIn();
    void zoomOut();
    void pan(float dx, float dy);
    void panTo(float x, float y);
    void rotate(float angle, RotationAxis axis);

    float rotation() const { return m_rotationAngle; }
    RotationAxis rotationAxis() const { return m_rotationAxis; }
    Position position() const;
    float panX() const { return m_pan.x.w; }
    float panY() const { return m_pan.y.w; }
    float zoom() const { return m_zoom; }
    float minZoom() const { return 1.0f; }
    float maxZoom() const;

signals:
    void cameraUpdated();

private:
    bool bound() const;
    void writeFov(float fov);
    void writeMatrix();
    float currentFov() const;

    ccl::Camera* m_camera = nullptr;
    ccl::Transform m_base = ccl::transform_identity();
    ccl::Transform m_rotation = ccl::transform_identity();
    ccl::Transform m_pan = ccl::transform_identity();
    float m_baseFov = 0.0f;
    float m_zoom = 1.0f;
    float m_rotationAngle = 0.0f;
    RotationAxis m_rotationAxis = Y;
    ccl::thread_mutex* m_sceneMutex = nullptr;
};
