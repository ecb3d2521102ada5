#pragma once

#include "tessaloom/command.h"

#include <QString>

// The windowed program as the executable sees it: the widgets, the renderer,
// the codecs and the depth runtime live in a module beside the executable that
// is loaded only for a windowed start, so that the command line never pays for
// them.
class WindowModule final : public Command {
public:
    int execute(int argc, char** argv) override;

    // Where the module is looked for: beside the executable.
    static QString path();
    // Whether the platform gives Qt somewhere to show a window.
    static bool hasDisplay();

private:
    // Without a display only the help and version texts can be given.
    static int executeWithoutDisplay(int argc, char** argv);
};
