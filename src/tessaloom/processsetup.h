#pragma once

#include <QString>

// The process-wide settings that both modes rely on, made before any
// application object exists.
class ProcessSetup final {
public:
    ProcessSetup() = delete;

    // Silences TIFF warnings, puts the program's "plugins" folder first in the
    // plugin search path and registers the embedded bundle.
    static void apply();
    // The executable's own folder, or empty when it cannot be found.
    static QString programFolder();
};
