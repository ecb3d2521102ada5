#include "common/gui/waitingwidget.h"

#include "ui_waitingwidget.h"

#include "common/statuscontroller.h"

WaitingWidget::WaitingWidget(QWidget* parent)
    : QWidget(parent)
    , m_form(new Ui_WaitingWidget)
    , m_controller(std::make_shared<StatusController>()) {
    m_form->setupUi(this);
    m_form->pushButton->setText(tr("Cancel"));
    connect(m_form->pushButton, &QPushButton::clicked, this, &WaitingWidget::onCancelButtonPressed);
}

WaitingWidget::~WaitingWidget() { delete m_form; }

void WaitingWidget::setStatusController(const std::shared_ptr<StatusController>& controller) {
    m_controller = controller;
    if (controller)
        connect(controller.get(), &StatusController::status, this, &WaitingWidget::showStatus);
}

std::shared_ptr<StatusController> WaitingWidget::getStatusController() const { return m_controller; }

void WaitingWidget::reset() {
    m_form->pushButton->setEnabled(true);
    m_form->progressBar->setValue(0);
    if (m_controller)
        m_controller->reset();
}

void WaitingWidget::onCancelButtonPressed() {
    m_form->pushButton->setEnabled(false);
    if (m_controller)
        m_controller->interrupt();
    emit cancelRequested();
}

void WaitingWidget::showStatus(const Status& status) {
    m_form->progressBar->setRange(0, 100);
    m_form->progressBar->setFormat(status.getMessage());
    m_form->progressBar->setValue(status.getValue());
}
