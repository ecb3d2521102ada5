#include "render/qtdisplay.h"

#include "render/displayinput.h"
#include "render/qtdriver.h"

#include <QPainter>
#include <QResizeEvent>

QtDisplay::QtDisplay(QWidget* parent)
    : QWidget(parent)
    , m_renderer(std::make_unique<Renderer>([this] { return std::make_unique<QtDriver>(this); }))
    , m_cameraController(std::make_shared<CameraController>())
    , m_statusController(std::make_shared<StatusController>()) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::WheelFocus);
    m_renderer->setCameraController(m_cameraController);
    m_renderer->setStatusController(m_statusController);
    connect(m_statusController.get(), &StatusController::status, this, &QtDisplay::onStatus);
}

// The renderer goes first: its session stops and its driver, which points here, is freed.
QtDisplay::~QtDisplay() { m_renderer.reset(); }

void QtDisplay::setupScene(std::unique_ptr<SceneFactory> sceneFactory) {
    m_renderer->setupScene(std::move(sceneFactory));
    m_lastMousePosition = QPoint(0, 0);
    emit sceneChanged();
}

void QtDisplay::clearScene() {
    m_renderer->pause(true);
    // A frame delivered but not yet painted would come back at the next repaint; take it
    // from the driver now and drop it with the shown one.
    m_renderer->draw();
    m_image = QImage();
    update();
}

void QtDisplay::setSamples(unsigned short samples) { m_renderer->setSamples(samples); }

void QtDisplay::pause(bool paused) { m_renderer->pause(paused); }

void QtDisplay::renderScene() { m_renderer->render(); }

void QtDisplay::setImage(const QImage& image) { m_image = image; }

void QtDisplay::onStatus(const Status& status) {
    m_status = status;
    update();
}

void QtDisplay::resizeEvent(QResizeEvent* event) {
    m_renderer->restart(event->size().width(), event->size().height());
}

void QtDisplay::mousePressEvent(QMouseEvent* event) { DisplayInput::mousePress(event, m_lastMousePosition); }

void QtDisplay::mouseMoveEvent(QMouseEvent* event) {
    DisplayInput::mouseMove(event, m_lastMousePosition, size(), *m_cameraController);
}

void QtDisplay::wheelEvent(QWheelEvent* event) { DisplayInput::wheel(event, *m_cameraController); }

void QtDisplay::keyPressEvent(QKeyEvent* event) { DisplayInput::keyPress(event, *m_cameraController); }

void QtDisplay::paintEvent(QPaintEvent*) {
    m_renderer->draw(); // the driver hands over the newest frame, if any
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_image.isNull()) {
        if (m_image.size() == size())
            painter.drawImage(QPoint(0, 0), m_image);
        else
            painter.drawImage(QRect(0, 0, width(), height()), m_image); // a preview, enlarged
    }
    displayInfo(painter);
}

void QtDisplay::displayInfo(QPainter& painter) const {
    DisplayInput::paintProgress(painter, font(), width(), m_status.getValue());
}
