#pragma once

#include <QWidget>

#include <memory>

class Status;
class StatusController;
class Ui_WaitingWidget;

// One progress bar and a Cancel button bound to one progress controller. Reports from any thread
// arrive queued on the GUI thread; the widget never closes anything on a report.
class WaitingWidget final : public QWidget {
    Q_OBJECT
public:
    explicit WaitingWidget(QWidget* parent = nullptr);
    ~WaitingWidget() override;

    // Shows the controller's reports from now on (a connection to an earlier one stays);
    // without one, Cancel only disables itself and tells.
    void setStatusController(const std::shared_ptr<StatusController>& controller);
    std::shared_ptr<StatusController> getStatusController() const;
    // Enables Cancel again, shows 0 and clears the controller's interrupt flag.
    void reset();

signals:
    void cancelRequested();

public slots:
    // Disables Cancel, interrupts the controller, then emits cancelRequested().
    void onCancelButtonPressed();

private:
    void showStatus(const Status& status);

    Ui_WaitingWidget* m_form;
    std::shared_ptr<StatusController> m_controller;
};
