#include "tessaloom/processsetup.h"

#include "viewdecoder/memorybudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QStringList>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

int qInitResources_tessaloom();

namespace {
void CustomTiffHandler(const char*, const char*, va_list) {}

// Plugins are searched first beside the executable, never in the working
// directory, so that starting in an untrusted folder loads nothing from it.
void preferProgramPlugins() {
    const QString folder = ProcessSetup::programFolder();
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
    QImageReader::setAllocationLimit(
        int(std::min<std::uint64_t>(megabytes, std::numeric_limits<int>::max())));
}
} // namespace

void ProcessSetup::apply() {
    TIFFSetWarningHandler(CustomTiffHandler);
    preferProgramPlugins();
    raiseImageAllocationLimit();
    qInitResources_tessaloom();
}

// Read from the kernel, since no application object exists yet.
QString ProcessSetup::programFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(exe.parent_path().string());
}
