// The window module's entry, looked up by name by the executable.
#include "tessaloom/windowed/tessaloomcommand.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int tessaloomWindowedMain(int argc, char** argv) {
    TessaloomCommand command;
    return command.execute(argc, argv);
}
