#pragma once

#include "tessaloom/command.h"

// The windowed program: the start-up in its fixed order, then the event loop
// with the main window.
class TessaloomCommand final : public Command {
public:
    int execute(int argc, char** argv) override;
};
