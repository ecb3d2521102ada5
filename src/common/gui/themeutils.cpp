#include "common/gui/themeutils.h"

#include "common/gui/darkstyle.h"
#include "common/gui/lightstyle.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace {

// Icons come from the program's own themes only: no desktop theme, no hicolor
// and no unthemed folder may supply a name the theme lacks.
void useOnlyBundledIcons(const QString& themeName) {
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    QIcon::setFallbackSearchPaths({});
    QIcon::setFallbackThemeName(themeName);
    QIcon::setThemeName(themeName);
}

} // namespace

void ThemeUtils::setTheme(const Theme& theme) {
    switch (theme) {
    case Dark:
        useOnlyBundledIcons(QStringLiteral("dark-style"));
        QApplication::setStyle(new DarkStyle);
        break;
    case Light:
        useOnlyBundledIcons(QStringLiteral("light-style"));
        QApplication::setStyle(new LightStyle);
        break;
    }
    // An empty palette makes the application resolve its palette again through
    // the new style's palette polish.
    QApplication::setPalette(QPalette());
    updateStyle();
}

void ThemeUtils::updateStyle() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget)
            updateStyle(widget);
    }
}

void ThemeUtils::updateStyle(QWidget* widget) {
    if (!widget)
        return;
    QApplication::style()->polish(widget);
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            updateStyle(childWidget);
    }
}
