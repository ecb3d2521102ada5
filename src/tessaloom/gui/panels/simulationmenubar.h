#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class QAction;
class ProjectData;
class SimulationData;

namespace Ui {
class SimulationMenuBar;
}

// The simulation tab's side panel: which interlaced image is simulated, the
// simulation settings (distance, angle of view, frame size and colour,
// background, hidden registration) and the buttons of the window's
// load-interlaced-image and simulate actions. Edits go into the project at
// once; a refresh never writes back. GUI thread only.
class SimulationMenuBar final : public QWidget, public Observer<ProjectData> {
    Q_OBJECT
public:
    SimulationMenuBar(QAction* loadInterlacedImageAction, QAction* simulateAction, QWidget* parent = nullptr);
    ~SimulationMenuBar() override;

    void setModel(const std::shared_ptr<ProjectData>& model) override;

public slots:
    void updateView();

signals:
    void triggered();

private:
    void setUpFields();
    void interlacingDistanceFieldEditingFinished();
    void angleOfViewFieldEditingFinished();
    void borderSizeFieldEditingFinished();
    void refreshInterlacingDistance();
    void refreshAngleOfView();
    void refreshBorderSize();
    void refreshBorderColor();
    void refreshBackgroundColor();
    void refreshRegistration();
    void refreshImageInfo();
    std::shared_ptr<SimulationData> simulation() const;

    std::unique_ptr<Ui::SimulationMenuBar> ui;
    std::shared_ptr<ProjectData> m_project;
};
