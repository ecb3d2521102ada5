#pragma once

#include "common/gui/theme.h"

class QWidget;

// Applies a look to the whole application: icon theme, widget style, palette
// and style sheet, then re-polishes the widgets that already exist so that open
// windows follow at once. GUI thread only; holds no state.
class ThemeUtils {
public:
    ThemeUtils() = default;

    static void setTheme(const Theme& theme);
    // Every top-level widget and all of its descendants.
    static void updateStyle();
    // The widget and all of its descendants; nothing for a null pointer.
    static void updateStyle(QWidget* widget);
};
