// Reads each file given as the strip does (an 80-pixel thumbnail) and as the
// print does (the whole picture in 16-bit RGB), each read in a process of its
// own, and prints its outcome, wall and processor time and the process's peak
// memory: what a bomb costs, or that it is refused before it costs anything.
//
//   viewdecoder_bench FILE...

#include "viewdecoder/viewdecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Outcome {
    char text[160] = {};
    double wall = 0.0;
    double processor = 0.0;
    long peakKilobytes = 0;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs the read in a child, so that the peak is the read's own.
Outcome measure(const QString& path, bool thumbnail) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        QString result;
        if (thumbnail) {
            const auto header = ViewDecoder::inspect(path);
            const auto image =
                header ? ViewDecoder::readImage(path, header->size.scaled(80, 80, Qt::KeepAspectRatio))
                       : std::expected<QImage, QString>(std::unexpected(header.error()));
            result = image ? QString("%1 x %2").arg(image->width()).arg(image->height()) : image.error();
        } else {
            const auto picture = ViewDecoder::readRgb16(path);
            result = picture ? QString("%1 x %2").arg(picture->width).arg(picture->height) : picture.error();
        }
        outcome.wall = clock.nsecsElapsed() / 1e9;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        outcome.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        outcome.peakKilobytes = usage.ru_maxrss;
        std::strncpy(outcome.text, result.left(150).toUtf8().constData(), sizeof(outcome.text) - 1);
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], &outcome, sizeof(outcome));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    if (::read(pipeEnds[0], &outcome, sizeof(outcome)) != sizeof(outcome))
        std::snprintf(outcome.text, sizeof(outcome.text), "the reading process died");
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList files = application.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: viewdecoder_bench FILE...\n");
        return 1;
    }
    std::printf("%-34s %-9s %8s %8s %9s  %s\n", "file", "read", "wall s", "cpu s", "peak MB", "outcome");
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const QByteArray size = QByteArray::number(QFileInfo(path).size() / 1024) + " KB";
        for (const bool thumbnail : {true, false}) {
            const Outcome o = measure(path, thumbnail);
            std::printf("%-34s %-9s %8.3f %8.3f %9.0f  %s\n",
                        (name + " (" + size + ")").left(34).toUtf8().constData(),
                        thumbnail ? "strip" : "print", o.wall, o.processor, double(o.peakKilobytes) / 1024.0,
                        o.text);
        }
    }
    return 0;
}
