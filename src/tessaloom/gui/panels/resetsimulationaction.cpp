#include "tessaloom/gui/panels/resetsimulationaction.h"

#include "render/simulationmediator.h"

#include <QIcon>

ResetSimulationAction::ResetSimulationAction(QObject* parent)
    : QAction(parent)
    , m_mediator(std::make_shared<SimulationMediator>()) {
    setText(tr("Reset"));
    setStatusTip(tr("Reset"));
    setIcon(QIcon::fromTheme(QStringLiteral("zoom-fit-best")));
    connect(this, &QAction::triggered, this, &ResetSimulationAction::execute);
}

void ResetSimulationAction::setSimulationMediator(std::shared_ptr<SimulationMediator> mediator) {
    m_mediator = std::move(mediator);
}

void ResetSimulationAction::execute() { emit m_mediator->reset(); }
