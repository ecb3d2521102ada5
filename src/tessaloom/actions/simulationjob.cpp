#include "tessaloom/actions/simulationjob.h"

#include "tessaloom/actions/runningjobs.h"

#include "render/simulationmediator.h"

#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/status.h"
#include "common/statuscontroller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QIcon>
#include <QtConcurrent>

namespace {
// What the handlers of one job share on the GUI thread.
struct JobEnd {
    // The hub paused at the start hears the end: pauses are counted per hub.
    std::shared_ptr<SimulationMediator> hub;
    bool resumed = false;
    bool finished = false;
    bool failureShown = false;
    QString failure;
};

void resume(JobEnd& end) {
    if (end.resumed)
        return;
    end.resumed = true;
    if (end.hub)
        end.hub->endPause();
}

void showFailure(const SimulationJob::Setup& setup, JobEnd& end) {
    if (end.failure.isEmpty() || end.failureShown)
        return;
    end.failureShown = true;
    qWarning() << "SimulationJob:" << setup.title << "failed:" << end.failure;
    SimpleMessageBox::critical(setup.parent, QCoreApplication::translate("SimulationJob", "Error"), end.failure,
                               QMessageBox::Ok, QMessageBox::Ok);
}
} // namespace

QFuture<void> SimulationJob::start(const Setup& setup, QObject* worker, std::function<void()> run) {
    auto end = std::make_shared<JobEnd>();
    end->hub = setup.hub();
    if (end->hub)
        end->hub->beginPause();
    QObject::connect(setup.endController.get(), &StatusController::status, setup.context,
                     [setup, end](const Status& status) {
                         if (!status.isTerminal())
                             return;
                         resume(*end);
                         if (status.getState() == Status::Failed && end->failure.isEmpty())
                             end->failure = status.getMessage();
                         if (end->finished)
                             showFailure(setup, *end);
                     });

    auto* dialog = new SimpleDialog(setup.waitingWidget, setup.parent);
    dialog->setWindowTitle(setup.title);
    dialog->setWindowIcon(QIcon::fromTheme(setup.iconName));
    dialog->setModal(true);

    auto* watcher = new QFutureWatcher<void>();
    QFuture<void> future = QtConcurrent::run(std::move(run));
    watcher->setFuture(future);
    QObject::connect(watcher, &QFutureWatcher<void>::started, dialog, &QWidget::show);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, dialog, &QWidget::close);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, worker, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, setup.context, [setup, end] {
        end->finished = true;
        resume(*end);
        showFailure(setup, *end);
    });
    RunningJobs::instance().add(future, setup.controllers);
    return future;
}
