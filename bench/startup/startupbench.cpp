// Times the program's starts as whole processes, each started by exec, and
// counts the shared libraries each mode loads:
//   - the refused command line (--cmd interlace -o x),
//   - --cmd interlace --version,
//   - the 8 x 10 in job at 600 ppi, 60 lpi from ten 1600 x 2000 JPEG views,
//   - the windowed start to its first shown and idle window (needs a display:
//     run under xvfb-run).
//
//   startup_bench [--program PATH] [--runs N] [--keep FOLDER]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {
struct Sample {
    double seconds = 0;
    double peakMegabytes = 0;
    int exitCode = -1;
};

std::vector<char*> pointers(QList<QByteArray>& words) {
    std::vector<char*> result;
    for (QByteArray& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// Forks and execs the program with its own environment; stdout and stderr go to the given file.
pid_t launch(const QString& program, const QStringList& arguments, const QStringList& environment,
             const QString& output) {
    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argv << argument.toLocal8Bit();
    QList<QByteArray> envp;
    for (const QString& variable : environment)
        envp << variable.toLocal8Bit();
    const QByteArray outputName = QFile::encodeName(output);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> args = pointers(argv), env = pointers(envp);
        if (std::freopen(outputName.constData(), "w", stdout) &&
            std::freopen(outputName.constData(), "a", stderr))
            execve(args[0], args.data(), env.data());
        _exit(127);
    }
    return child;
}

Sample timeRun(const QString& program, const QStringList& arguments, const QStringList& environment,
               const QString& output) {
    QElapsedTimer clock;
    clock.start();
    const pid_t child = launch(program, arguments, environment, output);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Sample sample;
    sample.seconds = clock.nsecsElapsed() / 1e9;
    sample.peakMegabytes = usage.ru_maxrss / 1024.0;
    sample.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return sample;
}

// The loader's own report of every shared object it maps, dlopen'ed ones included.
int loadedLibraries(const QString& program, const QStringList& arguments, QStringList environment,
                    const QString& folder) {
    const QString report = QDir(folder).filePath("loader");
    environment << "LD_DEBUG=files" << "LD_DEBUG_OUTPUT=" + report;
    timeRun(program, arguments, environment, QDir(folder).filePath("loader-run.txt"));
    int count = 0;
    for (const QString& name : QDir(folder).entryList({"loader.*"}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            count += file.readAll().count("generating link map");
        file.remove();
    }
    return count;
}

void printRow(const char* name, std::vector<Sample> samples, int libraries) {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    double peak = 0;
    for (const Sample& sample : samples)
        peak = std::max(peak, sample.peakMegabytes);
    std::printf("%-34s  min %7.3f s  median %7.3f s  max %7.3f s  peak %7.1f MB  %4d libraries  exit %d\n",
                name, samples.front().seconds, samples[samples.size() / 2].seconds, samples.back().seconds,
                peak, libraries, samples.front().exitCode);
    std::fflush(stdout);
}

std::vector<Sample> repeat(int runs, const QString& program, const QStringList& arguments,
                           const QStringList& environment, const QString& output) {
    std::vector<Sample> samples;
    for (int run = 0; run < runs; ++run)
        samples.push_back(timeRun(program, arguments, environment, output));
    return samples;
}

// Photograph-like views with grain, so that the decoder does real work.
void writeViews(const QString& folder, int count, QSize size) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int v = 0; v < count; ++v) {
        QImage image(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                const int base = ((x + 12 * v) / 40 + y / 40) % 2 ? 200 : 60;
                for (int c = 0; c < 3; ++c)
                    line[3 * x + c] =
                        static_cast<uchar>(std::clamp(base + c * 10 + noise(random), 0.0, 255.0));
            }
        }
        image.save(QDir(folder).filePath(QString("view-%1.jpg").arg(v, 2, 10, QChar('0'))), "JPG", 92);
    }
}

// CPU ticks the process has used so far, or -1 once it has gone.
long long cpuTicks(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

int mappedLibraries(pid_t pid) {
    QFile maps(QString("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            files.insert(line.mid(slash));
    }
    return static_cast<int>(files.size());
}

// From exec to the window's first show (the start-up logs its last line just
// before it) followed by 300 ms without any CPU use: the time of the last tick.
void timeWindowedStart(const QString& program, const QString& folder, int runs) {
    std::vector<Sample> samples;
    int libraries = 0;
    for (int run = 0; run < runs; ++run) {
        const QString user = QDir(folder).filePath(QString("user-%1").arg(run));
        for (const char* sub : {"home", "data", "config", "cache", "runtime", "tmp"})
            QDir().mkpath(QDir(user).filePath(sub));
        QFile::setPermissions(QDir(user).filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList environment = {"HOME=" + user + "/home",
                                   "XDG_DATA_HOME=" + user + "/data",
                                   "XDG_CONFIG_HOME=" + user + "/config",
                                   "XDG_CACHE_HOME=" + user + "/cache",
                                   "XDG_RUNTIME_DIR=" + user + "/runtime",
                                   "TMPDIR=" + user + "/tmp",
                                   "PATH=" + qEnvironmentVariable("PATH")};
        for (const char* name : {"DISPLAY", "XAUTHORITY", "LIBGL_ALWAYS_SOFTWARE"})
            if (qEnvironmentVariableIsSet(name))
                environment << QString("%1=%2").arg(name, qEnvironmentVariable(name));
        const QString log = QDir(user).filePath("console.txt");
        QElapsedTimer clock;
        clock.start();
        const pid_t child = launch(program, {"--display-log"}, environment, log);
        auto shown = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("Root tmp directory:");
        };
        while (!shown() && clock.elapsed() < 60000 && cpuTicks(child) >= 0)
            QThread::msleep(2);
        long long ticks = cpuTicks(child);
        qint64 lastActive = clock.nsecsElapsed(), quietSince = clock.elapsed();
        while (clock.elapsed() - quietSince < 300 && clock.elapsed() < 60000) {
            QThread::msleep(5);
            const long long now = cpuTicks(child);
            if (now != ticks) {
                ticks = now;
                lastActive = clock.nsecsElapsed();
                quietSince = clock.elapsed();
            }
        }
        Sample sample;
        sample.seconds = lastActive / 1e9;
        libraries = mappedLibraries(child);
        kill(child, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        sample.peakMegabytes = usage.ru_maxrss / 1024.0;
        sample.exitCode =
            WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
        samples.push_back(sample);
    }
    printRow("windowed start to idle window", samples, libraries);
}
} // namespace

int main(int argc, char** argv) {
    // The views are written through QImage, which needs no window system.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"program", "The tessaloom executable.", "PATH", TESSALOOM_EXECUTABLE});
    parser.addOption({"runs", "Runs of each start.", "N", "10"});
    parser.addOption({"keep", "Folder that keeps the views and the prints.", "FOLDER"});
    parser.process(app);
    const QString program = parser.value("program");
    const int runs = std::max(1, parser.value("runs").toInt());

    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    const QString views = QDir(folder).filePath("views");
    QDir().mkpath(views);
    writeViews(views, 10, {1600, 2000});
    const QString output = QDir(folder).filePath("console.txt");
    const QStringList environment = {"HOME=" + folder, "PATH=" + qEnvironmentVariable("PATH")};

    std::printf("%s\n", qPrintable(program));
    const QStringList refused = {"--cmd", "interlace", "-o", "x"};
    printRow("refused command line", repeat(runs, program, refused, environment, output),
             loadedLibraries(program, refused, environment, folder));
    const QStringList version = {"--cmd", "interlace", "--version"};
    printRow("--cmd interlace --version", repeat(runs, program, version, environment, output),
             loadedLibraries(program, version, environment, folder));
    const QStringList job = {"--cmd", "interlace", "-i",   views, "-o",   QDir(folder).filePath("print.png"),
                             "--op",  "60",        "--hr", "600", "--vr", "600",
                             "--lo",  "vertical",  "--iw", "8",   "--ih", "10",
                             "-m",    "inside",    "--ts", "5",   "-s",   "-f"};
    printRow("8 x 10 in job from JPEG views",
             repeat(std::max(1, runs / 2), program, job, environment, output),
             loadedLibraries(program, job, environment, folder));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        std::printf("windowed start: skipped, no DISPLAY (run under xvfb-run)\n");
    else
        timeWindowedStart(program, folder, std::max(1, runs / 2));
    return 0;
}
