#pragma once

#include <QString>

// Process-wide set-up of the image library: initialisation, resource limits,
// the folder of its disk cache, silenced TIFF warnings and the progress hook.
// Every Image constructor makes sure it has run; program entries call
// initialize early to choose the temporary folder themselves.
class ImageLibrary {
public:
    // Safe to call more than once and from any thread; only the first call acts.
    // An empty folder means the system's temporary folder.
    static void initialize(const QString& temporaryFolder = QString());
};
