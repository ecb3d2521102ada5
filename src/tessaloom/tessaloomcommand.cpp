#include "tessaloom/tessaloomcommand.h"

#include <cstdio>

int TessaloomCommand::execute(int, char**) {
    std::fputs("The windowed program is not built yet; use --cmd interlace.\n", stderr);
    return 1;
}
