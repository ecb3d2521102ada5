#pragma once

#include <QString>

// Points HOME and the XDG folders at a fresh temporary folder, so that no test
// reads or writes the real user's settings, data or cache.
class TestEnvironment final {
public:
    static void isolateUserFolders();
    static QString root();
};
