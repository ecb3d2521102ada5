#pragma once

// Finds the command-line switch "--cmd interlace" in an argument vector.
class ModeSwitch final {
public:
    // Index of "--cmd" of the first pair whose second word is "interlace" in any
    // case, or -1. Null entries count as empty words.
    static int find(int argc, char** argv);
};
