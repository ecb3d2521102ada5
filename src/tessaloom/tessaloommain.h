#pragma once

// The executable's entry: process-wide settings, then the mode that the
// command line asks for.
class TessaloomMain final {
public:
    static int execute(int argc, char** argv);
};
