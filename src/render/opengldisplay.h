#pragma once

#include "render/cameracontroller.h"
#include "render/renderer.h"
#include "render/scenefactory.h"

#include "common/status.h"
#include "common/statuscontroller.h"

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>

// The live simulation drawn on the graphics card: the same operations and input handling
// as QtDisplay, with a driver that uploads each frame into a half-float texture and
// converts to sRGB in a shader. Lives on the GUI thread.
class OpenGLDisplay final : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit OpenGLDisplay(QWidget* parent = nullptr);
    ~OpenGLDisplay() override;

    void setupScene(std::unique_ptr<SceneFactory> sceneFactory);
    void clearScene();
    std::shared_ptr<CameraController> cameraController() const { return m_cameraController; }
    std::shared_ptr<StatusController> statusController() const { return m_statusController; }
    void setSamples(unsigned short samples);
    void pause(bool paused);
    void renderScene();

signals:
    void sceneChanged();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void displayInfo(QPainter& painter) const;

private:
    void onStatus(const Status& status);

    QPoint m_lastMousePosition;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<Renderer> m_renderer;
    std::shared_ptr<CameraController> m_cameraController;
    Status m_status;
    std::shared_ptr<StatusController> m_statusController;
};
