#pragma once

#include "tessaloom/command.h"

// The windowed program. Until its window exists this mode only says so.
class TessaloomCommand final : public Command {
public:
    int execute(int argc, char** argv) override;
};
