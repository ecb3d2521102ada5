#pragma once

#include <QString>

// Process-wide set-up of the image library: initialisation, resource limits,
// the folder of its disk cache, silenced TIFF warnings, the progress hook,
// and its memory resource as the counter of the process's memory budget.
// Every Image constructor makes sure it has run; program entries call
// initialize early to choose the temporary folder themselves.
class ImageLibrary {
public:
    // Who answers SIGTERM, SIGINT and the like: the program itself (the
    // library installs no handlers), or the library, whose handlers remove
    // its cache files and end the process.
    enum class SignalHandlers { Program, Library };

    // Safe to call more than once and from any thread; only the first call acts.
    // An empty folder means the system's temporary folder.
    static void initialize(const QString& temporaryFolder = QString(),
                           SignalHandlers handlers = SignalHandlers::Program);
};
