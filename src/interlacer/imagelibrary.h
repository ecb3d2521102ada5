#pragma once

#include <QString>

// Process-wide set-up of the image library: initialisation, resource limits,
// the folder of its disk cache, silenced TIFF warnings, the progress hook,
// and its memory resource as the counter of the process's memory budget.
// Every Image constructor makes sure it has run; program entries call
// initialize early to choose the temporary folder themselves.
class ImageLibrary {
public:
    // Safe to call more than once and from any thread; only the first call acts.
    // An empty folder means the system's temporary folder.
    // SIGTERM, SIGINT and the like are the program's: the library installs no handlers.
    static void initialize(const QString& temporaryFolder = QString());
};
