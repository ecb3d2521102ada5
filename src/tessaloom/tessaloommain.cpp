#include "tessaloom/tessaloommain.h"

#include "tessaloom/interlacecommand.h"
#include "tessaloom/modeswitch.h"
#include "tessaloom/tessaloomcommand.h"

#include "common/memorybudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QStringList>

#include <tiffio.h>

#include <cstdarg>
#include <algorithm>
#include <filesystem>
#include <limits>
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

// Qt's readers refuse pictures above 256 MB by default; they get the budget
// the rest of the program reads views within.
void raiseImageAllocationLimit() {
    const std::uint64_t megabytes = MemoryBudget::bytes() >> 20;
    QImageReader::setAllocationLimit(int(std::min<std::uint64_t>(megabytes, std::numeric_limits<int>::max())));
}
} // namespace

int TessaloomMain::execute(int argc, char** argv) {
    TIFFSetWarningHandler(CustomTiffHandler);
    preferProgramPlugins();
    raiseImageAllocationLimit();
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
