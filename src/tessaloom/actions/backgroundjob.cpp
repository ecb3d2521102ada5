#include "tessaloom/actions/backgroundjob.h"

#include "tessaloom/actions/runningjobs.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/status.h"
#include "common/statuscontroller.h"
#include "render/simulationmediator.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QIcon>
#include <QTimer>
#include <QtConcurrent>

namespace {
// What the handlers of one job share on the GUI thread.
struct JobEnd {
    std::shared_ptr<SimulationMediator> hub;
    QPointer<QWidget> parent;
    bool finished = false;
    QString failure;

    void resume() {
        if (hub)
            std::exchange(hub, nullptr)->endPause();
    }
};
} // namespace

QFuture<void> BackgroundJob::start(const Setup& setup, QObject* worker, std::function<void()> run) {
    auto end = std::make_shared<JobEnd>();
    end->parent = setup.parent;
    if (setup.hub) {
        end->hub = setup.hub;
        setup.hub->beginPause();
    }
    QObject::connect(setup.controller.get(), &StatusController::status, setup.context,
                     [end](const Status& status) {
                         if (!status.isTerminal() || end->finished)
                             return;
                         end->resume();
                         if (status.getState() == Status::Failed && end->failure.isEmpty())
                             end->failure = status.getMessage();
                     });

    auto* waiting = new WaitingWidget();
    waiting->setStatusController(setup.controller);
    auto* dialog = new SimpleDialog(waiting, setup.parent);
    dialog->setWindowTitle(setup.title);
    dialog->setWindowIcon(QIcon::fromTheme(setup.iconName));
    dialog->setModal(true);

    auto* watcher = new QFutureWatcher<void>();
    QObject::connect(watcher, &QFutureWatcher<void>::started, dialog, &QWidget::show);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, dialog, &QWidget::close);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, worker, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, setup.context,
                     [end, context = setup.context, controller = setup.controller] {
        // The controller's last report is queued behind the future's end: let it arrive first.
        QTimer::singleShot(0, context, [end, controller] {
            end->finished = true;
            end->resume();
            // A job broken off by a cancel (the window closing, too) has no failure to report.
            if (!end->failure.isEmpty() && !controller->isInterrupted())
                SimpleMessageBox::critical(end->parent, QCoreApplication::translate("BackgroundJob", "Error"),
                                           end->failure, QMessageBox::Ok, QMessageBox::Ok);
        });
    });
    const QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(run));
    RunningJobs::instance().add(future, {setup.controller});
    watcher->setFuture(future);
    return future;
}
