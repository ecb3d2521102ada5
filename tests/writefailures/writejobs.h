#pragma once

// Small write jobs of every kind the program writes, for the write-failure tests.

#include "common/status.h"

#include <QByteArray>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

namespace writejobs {

// What a job said about its end.
struct Outcome {
    bool written = false;
    QString message;           // its failure message (the first line of the error stream for a process)
    Status::State state = Status::Initial; // its last terminal report
    int exitCode = -1;         // for the command line
};

// A job that writes `output` (a name in `folder`) from inputs in `work`.
struct Job {
    const char* name;
    // The files the job writes or may replace, by name in the output folder.
    QStringList outputs;
    // The start of the message a failed write gives; empty where the job has none.
    QString failurePrefix;
    std::function<Outcome(const QString& folder, const QString& work)> run;
};

// Names the job in test output.
inline void PrintTo(const Job& job, std::ostream* out) { *out << job.name; }

// Noise compresses badly, so every output is far larger than a page.
QImage noise(int width, int height, unsigned int seed);
bool writeViews(const QString& folder, int count, int width, int height);

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// Project save, interlaced print (worker and command line), pitch test, quilt, MP4, WebM and PNG sequence.
const std::vector<Job>& all();
// The environment of the program run by a job: with the failing calls preloaded
// when TESSALOOM_FAILING_FOLDER is set.
QProcessEnvironment programEnvironment();
// The command-line interlacer writing a print of width x height inches at 300 ppi into folder.
QStringList interlacerArguments(const QString& views, const QString& output, double width, double height);

} // namespace writejobs
