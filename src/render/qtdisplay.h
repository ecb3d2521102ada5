#pragma once

#include "render/cameracontroller.h"
#include "render/renderer.h"
#include "render/scenefactory.h"

#include "common/status.h"
#include "common/statuscontroller.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

// The live simulation widget: owns an interactive renderer whose driver hands it each
// converted frame, paints the frame stretched to the widget with the progress above it,
// and moves the camera by mouse, wheel and keys. Lives on the GUI thread.
class QtDisplay final : public QWidget {
    Q_OBJECT
public:
    explicit QtDisplay(QWidget* parent = nullptr);
    ~QtDisplay() override;

    void setupScene(std::unique_ptr<SceneFactory> sceneFactory);
    void clearScene();
    std::shared_ptr<CameraController> cameraController() const { return m_cameraController; }
    std::shared_ptr<StatusController> statusController() const { return m_statusController; }
    void setSamples(unsigned short samples);
    void pause(bool paused);
    void renderScene();

    // Called by the driver on the GUI thread.
    void setImage(const QImage& image);
    QImage image() const { return m_image; }

signals:
    void sceneChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void displayInfo(QPainter& painter) const;

private:
    void onStatus(const Status& status);

    QImage m_image;
    QPoint m_lastMousePosition;
    std::unique_ptr<Renderer> m_renderer;
    std::shared_ptr<CameraController> m_cameraController;
    Status m_status;
    std::shared_ptr<StatusController> m_statusController;
};
