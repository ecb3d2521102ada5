#pragma once

#include <QAction>

#include <memory>

class SimulationMediator;

// Puts the live simulation's camera back to its start through the hub's
// reset; the scene is not rebuilt. GUI thread only.
class ResetSimulationAction final : public QAction {
    Q_OBJECT
public:
    explicit ResetSimulationAction(QObject* parent);

    void setSimulationMediator(std::shared_ptr<SimulationMediator> mediator);
    void execute();

signals:
    void actionExecuted();

private:
    std::shared_ptr<SimulationMediator> m_mediator;
};
