#include "tessaloom/windowed/startuptheme.h"

std::optional<Theme> StartupTheme::fromSetting(const QString& value) {
    if (value == QLatin1String("Light"))
        return Theme::Light;
    if (value == QLatin1String("Dark"))
        return Theme::Dark;
    return std::nullopt;
}
