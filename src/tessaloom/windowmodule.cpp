#include "tessaloom/windowmodule.h"

#include "tessaloom/commandline/interlaceapplication.h"
#include "tessaloom/processsetup.h"
#include "tessaloom/tessaloomoptions.h"

#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace {
// The module's one exported function; it runs the whole windowed program.
using WindowedMain = int (*)(int, char**);
constexpr const char* entryName = "tessaloomWindowedMain";

void printLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

int WindowModule::execute(int argc, char** argv) {
    if (!hasDisplay())
        return executeWithoutDisplay(argc, argv);
    QLibrary module(path());
    if (!module.load()) {
        printLine(QStringLiteral("Cannot start the window: %1").arg(module.errorString()));
        return 1;
    }
    const auto windowedMain = reinterpret_cast<WindowedMain>(module.resolve(entryName));
    if (!windowedMain) {
        printLine(QStringLiteral("Cannot start the window: %1").arg(module.errorString()));
        return 1;
    }
    return windowedMain(argc, argv);
}

QString WindowModule::path() {
    return QDir(ProcessSetup::programFolder()).filePath(QStringLiteral(TESSALOOM_WINDOW_MODULE));
}

bool WindowModule::hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

int WindowModule::executeWithoutDisplay(int argc, char** argv) {
    int count = argc;
    const InterlaceApplication application(count, argv);
    TessaloomOptions options;
    if (options.asksForHelpOrVersion(QCoreApplication::arguments()))
        options.process(application); // prints the text and exits
    printLine(QStringLiteral("The window needs a display (DISPLAY or WAYLAND_DISPLAY); "
                             "\"--cmd interlace\" runs without one."));
    return 1;
}
