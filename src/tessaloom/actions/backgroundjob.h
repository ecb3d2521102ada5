#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class SimulationMediator;
class StatusController;

// Runs one tool worker on the global thread pool behind a modal progress
// window (a WaitingWidget bound to the controller). With a hub, the live
// render pauses while the job runs and the hub hears the end once (completed,
// interrupted, failed, or a future that ended without saying so). A failure
// is shown in one critical "Error" box after the progress window has gone.
// Worker and watcher are deleted on the GUI thread; the window's count of
// running jobs follows the future. Closing the progress window only closes it.
// Started on the GUI thread.
class BackgroundJob final {
public:
    struct Setup {
        QObject* context = nullptr;                 // the action: handlers run while it lives
        QPointer<QWidget> parent;                   // of the progress window and the error box
        QString title;
        QString iconName;
        std::shared_ptr<StatusController> controller;
        std::shared_ptr<SimulationMediator> hub;    // none: the live render is left alone
    };

    // run executes on a pool thread; worker is deleted (deleteLater) once it has returned.
    static QFuture<void> start(const Setup& setup, QObject* worker, std::function<void()> run);

    BackgroundJob() = delete;
};
