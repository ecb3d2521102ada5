#include "tessaloom/gui/window/simulateaction.h"

#include "tessaloom/gui/dialogs/validationreport.h"

#include "render/simulationmediator.h"

#include "data/simulationdatavalidator.h"

#include <QIcon>
#include <QWidget>

SimulateAction::SimulateAction(QWidget* parent)
    : QAction(parent)
    , m_mediator(std::make_shared<SimulationMediator>()) {
    setText(tr("Simulate"));
    setStatusTip(tr("Simulate"));
    setIcon(QIcon::fromTheme(QStringLiteral("eye")));
    connect(this, &QAction::triggered, this, &SimulateAction::execute);
}

void SimulateAction::setSimulationMediator(std::shared_ptr<SimulationMediator> mediator) {
    m_mediator = std::move(mediator);
}

bool SimulateAction::validate() {
    SimulationDataValidator validator(m_project);
    validator.validate();
    return ValidationReport::show(qobject_cast<QWidget*>(parent()), tr("Error"), validator.getErrors());
}

void SimulateAction::execute() {
    if (!m_project || !validate())
        return;
    emit m_mediator->init();
    emit m_mediator->create();
}
