#pragma once

#include <QString>

namespace common {

// Finds a data file shipped beside the program (such as the depth model).
class ResourceFinder final {
public:
    // Absolute path of the first place holding the file, tried in this order:
    // the program's folder and its "models" subfolder, the same three levels
    // up, then relative to the working directory: the name, "models/" and
    // "../models/". An empty string when none exists.
    static QString find(const QString& fileName);
};

} // namespace common
