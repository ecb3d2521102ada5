#include "common/gui/advancedwaitingwidget.h"

#include "ui_advancedwaitingwidget.h"

#include "common/statuscontroller.h"

AdvancedWaitingWidget::AdvancedWaitingWidget(QWidget* parent)
    : QWidget(parent)
    , m_form(new Ui_AdvancedWaitingWidget)
    , m_primaryController(std::make_shared<StatusController>())
    , m_secondaryController(std::make_shared<StatusController>()) {
    m_form->setupUi(this);
    m_form->pushButton->setText(tr("Cancel"));
    connect(m_form->pushButton, &QPushButton::clicked, this, &AdvancedWaitingWidget::onCancelButtonPressed);
}

AdvancedWaitingWidget::~AdvancedWaitingWidget() { delete m_form; }

void AdvancedWaitingWidget::setPrimaryStatusController(const std::shared_ptr<StatusController>& controller) {
    m_primaryController = controller;
    bind(controller, m_form->primaryProgressBar);
}

void AdvancedWaitingWidget::setSecondaryStatusController(
    const std::shared_ptr<StatusController>& controller) {
    m_secondaryController = controller;
    bind(controller, m_form->secondaryProgressBar);
}

std::shared_ptr<StatusController> AdvancedWaitingWidget::getPrimaryStatusController() const {
    return m_primaryController;
}

std::shared_ptr<StatusController> AdvancedWaitingWidget::getSecondaryStatusController() const {
    return m_secondaryController;
}

void AdvancedWaitingWidget::onCancelButtonPressed() {
    m_form->pushButton->setEnabled(false);
    for (const auto& controller : {m_primaryController, m_secondaryController})
        if (controller)
            controller->interrupt();
}

void AdvancedWaitingWidget::bind(const std::shared_ptr<StatusController>& controller, QProgressBar* bar) {
    if (!controller)
        return;
    // The bar as context: the connection dies with the widget, and reports from a job thread are queued.
    connect(controller.get(), &StatusController::status, bar, [bar](const Status& status) {
        bar->setRange(0, 100);
        bar->setFormat(status.getMessage());
        bar->setValue(status.getValue());
    });
}
