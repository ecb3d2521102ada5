#include "tessaloom/commandline/modeswitch.h"

#include <QString>

namespace {
QString word(const char* entry) { return entry ? QString::fromUtf8(entry) : QString(); }
} // namespace

int ModeSwitch::find(int argc, char** argv) {
    if (argc <= 1)
        return -1;
    for (int i = 0; i + 1 < argc; ++i) {
        if (word(argv[i]) == QLatin1String("--cmd") &&
            word(argv[i + 1]).compare(QLatin1String("interlace"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
