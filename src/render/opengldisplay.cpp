/*
 * Hosts the live render in an OpenGL widget and passes scene, size and pause requests on to a
 * Renderer. A new status schedules a repaint, in which paintGL lets the driver draw its frame and
 * then paints the progress over it. Mouse, wheel and key events change the camera controller that
 * the renderer shares. The context is made current wherever a driver with its texture may be
 * freed.
 */
#include "render/opengldisplay.h"

#include "render/displayinput.h"
#include "render/opengldriver.h"

#include <QPainter>

OpenGLDisplay::OpenGLDisplay(QWidget* parent)
    : QOpenGLWidget(parent)
    , m_renderer(std::make_unique<Renderer>([this] { return std::make_unique<OpenGLDriver>(this); }))
    , m_cameraController(std::make_shared<CameraController>())
    , m_statusController(std::make_shared<StatusController>()) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::WheelFocus);
    m_renderer->setCameraController(m_cameraController);
    m_renderer->setStatusController(m_statusController);
    connect(m_statusController.get(), &StatusController::status, this, &OpenGLDisplay::onStatus);
    makeCurrent();
}

// The drivers free their GL objects while the context is current.
OpenGLDisplay::~OpenGLDisplay() {
    makeCurrent();
    // Reset by hand, because as a member it would be destroyed only after this body, past
    // doneCurrent.
    m_renderer.reset();
    doneCurrent();
}

void OpenGLDisplay::setupScene(std::unique_ptr<SceneFactory> sceneFactory) {
    // The old session's driver is destroyed here; its texture needs the context.
    makeCurrent();
    m_renderer->setupScene(std::move(sceneFactory));
    doneCurrent();
    m_lastMousePosition = QPoint(0, 0);
    emit sceneChanged();
}

void OpenGLDisplay::clearScene() {
    m_renderer->pause(true);
    update();
}

void OpenGLDisplay::setSamples(unsigned short samples) { m_renderer->setSamples(samples); }

void OpenGLDisplay::pause(bool paused) { m_renderer->pause(paused); }

void OpenGLDisplay::renderScene() { m_renderer->render(); }

void OpenGLDisplay::onStatus(const Status& status) {
    // Kept for the next paint. update only schedules one, so several statuses in a row can end in
    // a single repaint showing the latest.
    m_status = status;
    update();
}

void OpenGLDisplay::initializeGL() {
    initializeOpenGLFunctions();
    glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
}

void OpenGLDisplay::resizeGL(int width, int height) {
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
    // Qt calls resizeGL after initializeGL and at later resizes, so the session gets its first
    // size here too.
    m_renderer->restart(width, height);
}

void OpenGLDisplay::paintGL() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_renderer->draw();
    // Opened after the raw GL drawing, since QPainter changes GL state and the progress must lie
    // on top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    displayInfo(painter);
}

void OpenGLDisplay::mousePressEvent(QMouseEvent* event) {
    DisplayInput::mousePress(event, m_lastMousePosition);
}

void OpenGLDisplay::mouseMoveEvent(QMouseEvent* event) {
    DisplayInput::mouseMove(event, m_lastMousePosition, size(), *m_cameraController);
}

void OpenGLDisplay::wheelEvent(QWheelEvent* event) { DisplayInput::wheel(event, *m_cameraController); }

void OpenGLDisplay::keyPressEvent(QKeyEvent* event) { DisplayInput::keyPress(event, *m_cameraController); }

void OpenGLDisplay::displayInfo(QPainter& painter) const {
    DisplayInput::paintProgress(painter, font(), width(), m_status.getValue());
}
