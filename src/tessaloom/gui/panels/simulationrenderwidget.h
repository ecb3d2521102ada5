#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class QAction;
class QFrame;
class QGridLayout;
class QScrollBar;
class QToolBar;
class QVBoxLayout;
class ProjectData;
class QtDisplay;
class ResetSimulationAction;
class ScreenshotAction;
class SimulationMediator;
class SimulationVideoAction;

// The simulation tab: the live path-traced picture of the print behind its
// sheet, one scroll bar that turns the camera in whole degrees about the axis
// along the lenticules, and a toolbar with zoom, reset, screenshot and video.
// Builds its scene only when the hub says create; a new project empties it.
// GUI thread only; the display's renderer has threads of its own.
class SimulationRenderWidget final : public QWidget, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit SimulationRenderWidget(QWidget* parent = nullptr);
    ~SimulationRenderWidget() override;

    void setSimulationMediator(std::shared_ptr<SimulationMediator> mediator);
    void setModel(const std::shared_ptr<ProjectData>& model) override;
    SimulationVideoAction* getSimulationVideoAction() const { return m_videoAction; }
    ScreenshotAction* getScreenshotAction() const { return m_screenshotAction; }

    void updateView();
    void updateScene();
    void createScene();

    QtDisplay* display() const { return m_display; }
    QScrollBar* horizontalBar() const { return m_horizontalBar; }
    QScrollBar* verticalBar() const { return m_verticalBar; }
    QAction* zoomInAction() const { return m_zoomInAction; }
    QAction* zoomOutAction() const { return m_zoomOutAction; }
    ResetSimulationAction* resetAction() const { return m_resetAction; }

private:
    void createComponents();
    void createActions();
    void createToolBars();
    void zoomIn();
    void zoomOut();
    bool verticalLenses() const;

    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    ScreenshotAction* m_screenshotAction = nullptr;
    SimulationVideoAction* m_videoAction = nullptr;
    ResetSimulationAction* m_resetAction = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QFrame* m_frame = nullptr;
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QtDisplay* m_display = nullptr;
    std::shared_ptr<ProjectData> m_project;
    std::shared_ptr<SimulationMediator> m_mediator;
    bool m_sceneShown = false;
};
