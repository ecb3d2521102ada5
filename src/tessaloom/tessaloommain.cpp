#include "tessaloom/tessaloommain.h"

#include "tessaloom/commandline/interlacecommand.h"
#include "tessaloom/commandline/modeswitch.h"
#include "tessaloom/processsetup.h"
#include "tessaloom/windowmodule.h"

int TessaloomMain::execute(int argc, char** argv) {
    ProcessSetup::apply();

    const int index = ModeSwitch::find(argc, argv);
    if (index >= 0) {
        argv[index] = nullptr;
        argv[index + 1] = nullptr;
        InterlaceCommand command;
        return command.execute(argc, argv);
    }
    WindowModule command;
    return command.execute(argc, argv);
}
