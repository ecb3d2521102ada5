#pragma once

#include "common/observer.h"

#include <QAction>

#include <memory>

class ProjectData;
class SimulationMediator;

// Starts the live simulation of the current project: checks its simulation
// inputs and, when complete, emits the hub's init and then create. Does
// nothing until a project is handed over. GUI thread only.
class SimulateAction final : public QAction, public Observer<ProjectData> {
    Q_OBJECT
public:
    explicit SimulateAction(QWidget* parent);

    void setModel(const std::shared_ptr<ProjectData>& model) override { m_project = model; }
    void setSimulationMediator(std::shared_ptr<SimulationMediator> mediator);
    // True when the inputs are complete; shows the messages otherwise.
    bool validate();
    void execute();

private:
    std::shared_ptr<ProjectData> m_project;
    std::shared_ptr<SimulationMediator> m_mediator;
};
