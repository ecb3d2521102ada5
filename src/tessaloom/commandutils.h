#pragma once

// Start-up helpers shared by the two program modes.
class CommandUtils final {
public:
    CommandUtils() = delete;

    // Creates the per-user data folder when missing and records it, with the
    // settings file path, in Config. Needs the application object.
    static bool homeDirSetup();
    // Writes the start value of every option key the shared settings lack.
    static bool defaultPropertiesSetup();
    // Draws a 50-character progress bar on standard output, without a line feed.
    static void printProgress(int percent);
};
