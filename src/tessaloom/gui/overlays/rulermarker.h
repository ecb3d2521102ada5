#pragma once

#include <QString>

// One tick of a vertical ruler: its row in widget pixels and the text drawn above it.
struct RulerMarker {
    int position = 0;
    QString label;
};
