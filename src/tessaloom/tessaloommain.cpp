#include "tessaloom/tessaloommain.h"

#include "tessaloom/interlacecommand.h"
#include "tessaloom/modeswitch.h"
#include "tessaloom/tessaloomcommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <tiffio.h>

#include <cstdarg>
#include <filesystem>
#include <system_error>

int qInitResources_tessaloom();

namespace {
void CustomTiffHandler(const char*, const char*, va_list) {}

// The executable's own folder, found before any application object exists.
QString programFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(exe.parent_path().string());
}

// Plugins are searched first beside the executable, never in the working
// directory, so that starting in an untrusted folder loads nothing from it.
void preferProgramPlugins() {
    const QString folder = programFolder();
    if (folder.isEmpty())
        return;
    QStringList paths = QCoreApplication::libraryPaths();
    paths.prepend(QDir(folder).filePath("plugins"));
    QCoreApplication::setLibraryPaths(paths);
}
} // namespace

int TessaloomMain::execute(int argc, char** argv) {
    TIFFSetWarningHandler(CustomTiffHandler);
    preferProgramPlugins();
    qInitResources_tessaloom();

    const int index = ModeSwitch::find(argc, argv);
    if (index >= 0) {
        argv[index] = nullptr;
        argv[index + 1] = nullptr;
        InterlaceCommand command;
        return command.execute(argc, argv);
    }
    TessaloomCommand command;
    return command.execute(argc, argv);
}
