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

// Runs a screenshot or video worker as a background job: the live render is
// paused while it runs and resumed once when it ends (completed, interrupted,
// failed, or a future that ended without saying so); a modal progress window
// shows while the future runs; worker and watcher are deleted on the GUI
// thread when it ends; a failure is shown in one critical "Error" box after
// the progress window has gone; the window's job count follows the job.
// Started on the GUI thread.
class SimulationJob final {
public:
    struct Setup {
        QObject* context = nullptr;           // the action: handlers run while it lives
        QPointer<QWidget> parent;             // of the progress window and the error box
        QWidget* waitingWidget = nullptr;     // the progress window's content, taken over
        QString title;
        QString iconName;
        std::shared_ptr<StatusController> endController; // carries the job's last report
        QList<std::shared_ptr<StatusController>> controllers; // interrupted when the window stops all jobs
        std::function<std::shared_ptr<SimulationMediator>()> hub; // the hub held at the moment of use
    };

    // run executes on a pool thread; worker is deleted (deleteLater) when it returns.
    static QFuture<void> start(const Setup& setup, QObject* worker, std::function<void()> run);

    SimulationJob() = delete;
};
