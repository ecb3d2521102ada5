#include "tessaloom/processsetup.h"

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
} // namespace

void ProcessSetup::apply() {
    TIFFSetWarningHandler(CustomTiffHandler);
    preferProgramPlugins();
    qInitResources_tessaloom();
}

// Read from the kernel, since no application object exists yet.
QString ProcessSetup::programFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(exe.parent_path().string());
}
