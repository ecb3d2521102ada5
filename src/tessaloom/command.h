#pragma once

// A program mode: the windowed program or the command-line interlacer.
// Mode objects live on the entry's stack and are never deleted through this
// interface, hence no virtual destructor.
class Command {
public:
    virtual int execute(int argc, char** argv) = 0;

protected:
    ~Command() = default;
};
