#include "common/gui/lightstyle.h"

#include "common/gui/stylesheet.h"

LightStyle::~LightStyle() = default;

void LightStyle::polish(QApplication* application) {
    StyleSheet::apply(application, QStringLiteral(":/icons/light-style/style.qss"));
}

void LightStyle::polish(QPalette& palette) {
    // Fusion's light palette whatever the desktop's colour scheme: a dark
    // desktop palette under the light theme's dark-ink icons would hide them.
    palette = baseStyle()->standardPalette();
}
