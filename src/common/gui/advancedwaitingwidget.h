#pragma once

#include <QWidget>

#include <memory>

class QProgressBar;
class Status;
class StatusController;
class Ui_AdvancedWaitingWidget;

// Two progress bars (primary, secondary) and a Cancel button bound to two progress controllers.
// Reports from any thread arrive queued on the GUI thread; the widget never closes on a report.
class AdvancedWaitingWidget final : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedWaitingWidget(QWidget* parent = nullptr);
    ~AdvancedWaitingWidget() override;

    void setPrimaryStatusController(const std::shared_ptr<StatusController>& controller);
    void setSecondaryStatusController(const std::shared_ptr<StatusController>& controller);
    std::shared_ptr<StatusController> getPrimaryStatusController() const;
    std::shared_ptr<StatusController> getSecondaryStatusController() const;

public slots:
    // Disables Cancel and interrupts both controllers; emits nothing.
    void onCancelButtonPressed();

private:
    void bind(const std::shared_ptr<StatusController>& controller, QProgressBar* bar);

    Ui_AdvancedWaitingWidget* m_form;
    std::shared_ptr<StatusController> m_primaryController;
    std::shared_ptr<StatusController> m_secondaryController;
};
