/*
 * Gives the worker a status controller, gathers its Status reports while it runs, and lets tests
 * read them filtered or whole. start() calls onStarted() directly and then copies the spied
 * signals into finished, errors and saved, so signals sent after onStarted() returns are not
 * recorded. The workerfiles helpers write, read and list the files around a job.
 */
#pragma once

// Runs a job worker on the test thread and records what it reports and signals.

#include "common/statuscontroller.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <optional>

template <typename Worker>
struct WorkerRun {
    template <typename Payload>
    explicit WorkerRun(const Payload& payload)
        : worker(payload) {
        worker.setStatusController(controller);
        // The connection captures this and lasts as long as the controller, so no other holder of
        // the controller may report once this object is gone.
        QObject::connect(controller.get(), &StatusController::status,
                         [this](const Status& s) { reports << s; });
    }

    void start() {
        QSignalSpy finishedSpy(&worker, &Worker::finished);
        QSignalSpy errorSpy(&worker, &Worker::error);
        std::optional<QSignalSpy> savedSpy;
        // A worker without an imageSaved signal still compiles here; it gets no spy and saved
        // stays empty.
        if constexpr (requires { &Worker::imageSaved; })
            savedSpy.emplace(&worker, &Worker::imageSaved);
        worker.onStarted();
        // The count is replaced on each start, while errors, saved and reports keep growing.
        finished = int(finishedSpy.count());
        for (const auto& arguments : errorSpy)
            errors << arguments.at(0).toString();
        if (savedSpy) {
            for (const auto& arguments : *savedSpy)
                saved << arguments.at(0).toString();
        }
    }

    // The job's own reports, without the image library's progress inside a scale or save.
    QList<Status> jobReports() const {
        QList<Status> result;
        for (const Status& s : reports) {
            if (s.getMessage() != "Scaling image" && s.getMessage() != "Saving image")
                result << s;
        }
        return result;
    }
    QStringList messages() const {
        QStringList result;
        for (const Status& s : jobReports())
            result << s.getMessage();
        return result;
    }
    QStringList allMessages() const {
        QStringList result;
        for (const Status& s : reports)
            result << s.getMessage();
        return result;
    }
    // Interrupts the job when it reports the given message.
    void interruptAt(const QString& message) {
        // With no receiver object the call is direct: the interrupt is set inside the report's
        // emission, before the worker goes on. Connect before start(), which returns only when the
        // job is over.
        QObject::connect(controller.get(), &StatusController::status, [this, message](const Status& s) {
            if (s.getMessage() == message)
                controller->interrupt();
        });
    }

    // Declared before worker, so it is destroyed after it.
    std::shared_ptr<StatusController> controller = std::make_shared<StatusController>();
    Worker worker;
    QList<Status> reports;
    int finished = 0;
    QStringList errors;
    QStringList saved;
};

namespace workerfiles {

inline bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads the same as an empty one.
inline QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace workerfiles
