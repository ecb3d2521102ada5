#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class SimulationMediator;
class StatusController;

// Runs one long job of the window (pitch test, quilt, screenshot, video) on
// the global thread pool behind a modal progress window. With a hub, the live
// render pauses while the job runs and the hub hears the end once (completed,
// interrupted, failed, or a future that ended without saying so); pauses are
// counted per hub. A failure is shown in one critical "Error" box after the
// progress window has gone, unless the job was interrupted. Worker and watcher
// are deleted on the GUI thread; the window's count of running jobs follows
// the future. Closing the progress window while the job runs (Escape, its
// title bar) cancels the job as its Cancel button does, interrupting every
// controller; by default it shows a WaitingWidget bound to the controller.
// Started on the GUI thread.
class BackgroundJob final {
public:
    struct Setup {
        QObject* context = nullptr;                 // the action: handlers run while it lives
        QPointer<QWidget> parent;                   // of the progress window and the error box
        QString title;
        QString iconName;
        std::shared_ptr<StatusController> controller; // carries the job's last report
        std::shared_ptr<SimulationMediator> hub;    // none: the live render is left alone
        QList<std::shared_ptr<StatusController>> stages; // further controllers, interrupted with it
        QWidget* waitingWidget = nullptr; // the progress window's content, taken over; none: a WaitingWidget
    };

    // run executes on a pool thread; worker is deleted (deleteLater) once it has returned.
    static QFuture<void> start(const Setup& setup, QObject* worker, std::function<void()> run);

    BackgroundJob() = delete;
};
