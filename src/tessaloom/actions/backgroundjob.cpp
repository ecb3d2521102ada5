#include "tessaloom/actions/backgroundjob.h"

#include "tessaloom/actions/runningjobs.h"
#include "common/gui/simpledialog.h"
#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/status.h"
#include "common/statuscontroller.h"
#include "render/simulationmediator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QIcon>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {
// What the handlers of one job share on the GUI thread.
struct JobEnd {
    std::shared_ptr<SimulationMediator> hub; // paused at the start, hears the end once
    QPointer<QWidget> parent;
    QString title;
    QList<std::shared_ptr<StatusController>> controllers;
    QMetaObject::Connection reports;
    bool reported = false;
    bool finished = false;
    bool failureShown = false;
    QString failure;

    void resume() {
        if (hub)
            std::exchange(hub, nullptr)->endPause();
    }

    bool interrupted() const {
        return std::ranges::any_of(controllers,
                                   [](const auto& controller) { return controller->isInterrupted(); });
    }

    void interrupt() const {
        for (const auto& controller : controllers)
            controller->interrupt();
    }

    void showFailure() {
        // A job broken off by a cancel (the window closing, too) has no failure to report.
        if (failure.isEmpty() || failureShown || interrupted())
            return;
        failureShown = true;
        qWarning() << "BackgroundJob:" << title << "failed:" << failure;
        SimpleMessageBox::critical(parent, QCoreApplication::translate("BackgroundJob", "Error"), failure,
                                   QMessageBox::Ok, QMessageBox::Ok);
    }

    // The controller's handler holds this: dropped once the future has ended and the last report is in.
    void release() {
        if (finished && reported)
            QObject::disconnect(std::exchange(reports, {}));
    }
};

QList<std::shared_ptr<StatusController>> controllersOf(const BackgroundJob::Setup& setup) {
    return QList{setup.controller} + setup.stages;
}

std::shared_ptr<JobEnd> jobEnd(const BackgroundJob::Setup& setup) {
    auto end = std::make_shared<JobEnd>();
    end->hub = setup.hub;
    end->parent = setup.parent;
    end->title = setup.title;
    end->controllers = controllersOf(setup);
    return end;
}

QWidget* progressContent(const BackgroundJob::Setup& setup) {
    if (setup.waitingWidget)
        return setup.waitingWidget;
    auto* waiting = new WaitingWidget();
    waiting->setStatusController(setup.controller);
    return waiting;
}

SimpleDialog* progressWindow(const BackgroundJob::Setup& setup, QWidget* content) {
    auto* dialog = new SimpleDialog(content, setup.parent);
    dialog->setWindowTitle(setup.title);
    dialog->setWindowIcon(QIcon::fromTheme(setup.iconName));
    dialog->setModal(true);
    return dialog;
}

void pressCancel(QWidget* content) {
    if (auto* waiting = qobject_cast<WaitingWidget*>(content))
        waiting->onCancelButtonPressed();
    else if (auto* advanced = qobject_cast<AdvancedWaitingWidget*>(content))
        advanced->onCancelButtonPressed();
}

// Closing the window while the job runs, by Escape or the title bar, cancels the job as its Cancel
// button does. Connected before the close at the end, which then cancels nothing: a failure the
// job reported is still shown.
void cancelWhenClosed(SimpleDialog* dialog, QWidget* content, QFutureWatcher<void>* watcher,
                      const std::shared_ptr<JobEnd>& end) {
    const QMetaObject::Connection cancel =
        QObject::connect(dialog, &SimpleDialog::cancelRequested, dialog, [content, end] {
            pressCancel(content);
            end->interrupt();
        });
    QObject::connect(watcher, &QFutureWatcher<void>::finished, dialog,
                     [cancel] { QObject::disconnect(cancel); });
}
} // namespace

QFuture<void> BackgroundJob::start(const Setup& setup, QObject* worker, std::function<void()> run) {
    auto end = jobEnd(setup);
    if (end->hub)
        end->hub->beginPause();
    end->reports = QObject::connect(setup.controller.get(), &StatusController::status, setup.context,
                                    [end](const Status& status) {
                                        if (!status.isTerminal())
                                            return;
                                        end->resume();
                                        if (status.getState() == Status::Failed && end->failure.isEmpty())
                                            end->failure = status.getMessage();
                                        end->reported = true;
                                        if (end->finished)
                                            end->showFailure();
                                        end->release();
                                    });

    QWidget* content = progressContent(setup);
    SimpleDialog* dialog = progressWindow(setup, content);
    auto* watcher = new QFutureWatcher<void>();
    cancelWhenClosed(dialog, content, watcher, end);
    QObject::connect(watcher, &QFutureWatcher<void>::started, dialog, &QWidget::show);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, dialog, &QWidget::close);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, worker, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, setup.context, [end, context = setup.context] {
        // The controller's last report is queued behind the future's end: let it arrive first.
        QTimer::singleShot(0, context, [end] {
            end->finished = true;
            end->resume();
            end->showFailure();
            end->release();
        });
    });
    const QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(run));
    RunningJobs::instance().add(future, controllersOf(setup));
    watcher->setFuture(future);
    return future;
}
