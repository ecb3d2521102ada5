#include "tessaloom/gui/panels/simulationrenderwidget.h"

#include "tessaloom/actions/simulationsceneparameters.h"
#include "tessaloom/gui/panels/resetsimulationaction.h"
#include "tessaloom/gui/panels/screenshotaction.h"
#include "tessaloom/gui/panels/simulationvideoaction.h"

#include "render/cameracontroller.h"
#include "render/qtdisplay.h"
#include "render/simulationmediator.h"

#include "data/projectdata.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;

void setBar(QScrollBar* bar, int minimum, int maximum, int value) {
    const QSignalBlocker blocker(bar);
    bar->setRange(minimum, maximum);
    bar->setValue(value);
}
} // namespace

SimulationRenderWidget::SimulationRenderWidget(QWidget* parent)
    : QWidget(parent)
    , m_mediator(std::make_shared<SimulationMediator>()) {
    createComponents();
    createActions();
    createToolBars();
    const auto turn = [this](CameraController::RotationAxis axis) {
        return [this, axis](int degrees) {
            m_display->cameraController()->rotate(static_cast<float>(degrees * Pi / 180.0), axis);
        };
    };
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, turn(CameraController::Y));
    connect(m_verticalBar, &QScrollBar::valueChanged, this, turn(CameraController::X));
    connect(m_display->cameraController().get(), &CameraController::cameraUpdated, this,
            &SimulationRenderWidget::updateView);
}

SimulationRenderWidget::~SimulationRenderWidget() = default;

void SimulationRenderWidget::createComponents() {
    m_display = new QtDisplay(this);
    m_display->setObjectName(QStringLiteral("simulationDisplay"));
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_horizontalBar, m_verticalBar})
        bar->setRange(0, 0);
    m_toolBar = new QToolBar(this);

    m_gridLayout = new QGridLayout();
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);
    m_gridLayout->addWidget(m_display, 0, 0);
    m_gridLayout->addWidget(m_verticalBar, 0, 1);
    m_gridLayout->addWidget(m_horizontalBar, 1, 0);
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setLayout(m_gridLayout);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_frame);
    m_layout->addWidget(m_toolBar);
    setAutoFillBackground(true);
}

void SimulationRenderWidget::createActions() {
    m_zoomInAction = new QAction(QIcon::fromTheme(QStringLiteral("zoom-in")), QString(), this);
    m_zoomInAction->setShortcut(QKeySequence::ZoomIn);
    m_zoomInAction->setToolTip(tr("Zoom in"));
    m_zoomInAction->setObjectName(QStringLiteral("simulationZoomInAction"));
    connect(m_zoomInAction, &QAction::triggered, this, &SimulationRenderWidget::zoomIn);

    m_zoomOutAction = new QAction(QIcon::fromTheme(QStringLiteral("zoom-out")), QString(), this);
    m_zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    m_zoomOutAction->setToolTip(tr("Zoom out"));
    m_zoomOutAction->setObjectName(QStringLiteral("simulationZoomOutAction"));
    connect(m_zoomOutAction, &QAction::triggered, this, &SimulationRenderWidget::zoomOut);

    m_screenshotAction = new ScreenshotAction(this);
    m_screenshotAction->setSimulationMediator(m_mediator);
    m_screenshotAction->setCameraController(m_display->cameraController());
    m_screenshotAction->setToolTip(tr("Take a screenshot"));
    m_screenshotAction->setObjectName(QStringLiteral("screenshotAction"));

    m_videoAction = new SimulationVideoAction(this);
    m_videoAction->setToolTip(tr("Generate a video"));
    m_videoAction->setSimulationMediator(m_mediator);
    m_videoAction->setObjectName(QStringLiteral("simulationVideoAction"));

    m_resetAction = new ResetSimulationAction(this);
    m_resetAction->setToolTip(tr("Fit"));
    m_resetAction->setSimulationMediator(m_mediator);
    m_resetAction->setObjectName(QStringLiteral("resetSimulationAction"));
}

void SimulationRenderWidget::createToolBars() {
    m_toolBar->addAction(m_zoomInAction);
    m_toolBar->addAction(m_zoomOutAction);
    m_toolBar->addAction(m_resetAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_screenshotAction);
    m_toolBar->addAction(m_videoAction);
    m_toolBar->setFocusPolicy(Qt::StrongFocus);
}

void SimulationRenderWidget::zoomIn() {
    CameraController& camera = *m_display->cameraController();
    camera.zoomTo(std::min(camera.maxZoom(), camera.zoom() * 1.25f));
    updateView();
}

void SimulationRenderWidget::zoomOut() {
    CameraController& camera = *m_display->cameraController();
    camera.zoomTo(std::max(camera.minZoom(), camera.zoom() * 0.8f));
    updateView();
}

bool SimulationRenderWidget::verticalLenses() const {
    return m_project->print()->lensOrientation() == LensOrientationData::VERTICAL;
}

void SimulationRenderWidget::updateView() {
    if (!m_project)
        return;
    const CameraController& camera = *m_display->cameraController();
    // The camera keeps the last scene's pose after a new project: no zoom until the next scene.
    m_zoomInAction->setEnabled(m_sceneShown && camera.maxZoom() > camera.zoom());
    m_zoomOutAction->setEnabled(m_sceneShown && camera.zoom() > camera.minZoom());
    const int angle = static_cast<int>(std::round(camera.rotation() * 180.0 / Pi));
    QScrollBar* shown = verticalLenses() ? m_horizontalBar : m_verticalBar;
    QScrollBar* hidden = verticalLenses() ? m_verticalBar : m_horizontalBar;
    {
        const QSignalBlocker blocker(shown);
        shown->setValue(angle);
    }
    shown->show();
    {
        const QSignalBlocker blocker(hidden);
        hidden->setValue(0);
    }
    hidden->hide();
}

void SimulationRenderWidget::updateScene() {
    CameraController& camera = *m_display->cameraController();
    camera.panTo(0.0f, 0.0f);
    const bool vertical = !m_project || verticalLenses();
    camera.rotate(0.0f, vertical ? CameraController::Y : CameraController::X);
    camera.zoomTo(1.0f);
    updateView();
}

void SimulationRenderWidget::createScene() {
    if (!m_project)
        return;
    const SimulationSceneParameters scene = SimulationSceneParameters::fromProject(*m_project);
    const int h = scene.barHalfRange();
    for (QScrollBar* bar : {m_horizontalBar, m_verticalBar})
        setBar(bar, -h, h, 0);
    {
        const QSignalBlocker blocker(m_display);
        m_display->setupScene(scene.createFactory());
    }
    scene.resetCamera(*m_display->cameraController());
    m_display->renderScene();
    m_sceneShown = true;
    updateView();
}

void SimulationRenderWidget::setSimulationMediator(std::shared_ptr<SimulationMediator> mediator) {
    m_mediator = std::move(mediator);
    connect(m_mediator.get(), &SimulationMediator::pause, this,
            [this](bool paused) { m_display->pause(paused); });
    connect(m_mediator.get(), &SimulationMediator::create, this, [this] {
        SessionSettings* settings = SessionSettings::instance();
        const unsigned samples =
            settings ? settings->value(SessionProperties::Options::ONLINE_SAMPLES, 40).toUInt() : 40u;
        m_display->setSamples(static_cast<unsigned short>(std::min(samples, 65535u)));
        createScene();
    });
    connect(m_mediator.get(), &SimulationMediator::reset, this, &SimulationRenderWidget::updateScene);
    m_screenshotAction->setSimulationMediator(m_mediator);
    m_videoAction->setSimulationMediator(m_mediator);
    m_resetAction->setSimulationMediator(m_mediator);
}

void SimulationRenderWidget::setModel(const std::shared_ptr<ProjectData>& model) {
    if (model == m_project)
        return;
    if (m_project)
        disconnect(m_project->print().get(), nullptr, this, nullptr);
    m_project = model;
    m_screenshotAction->setModel(m_project);
    m_videoAction->setModel(m_project);
    m_zoomInAction->setEnabled(false);
    m_zoomOutAction->setEnabled(false);
    for (QScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    m_display->clearScene();
    m_sceneShown = false;
    if (!m_project)
        return;
    connect(m_project->print().get(), &PrintData::lensOrientationChanged, this,
            &SimulationRenderWidget::updateView);
    updateView();
}
