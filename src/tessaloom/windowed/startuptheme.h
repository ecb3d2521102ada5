#pragma once

#include "common/gui/theme.h"

#include <QString>

#include <optional>

// The look the windowed program starts in: the setting "theme" names it
// exactly ("Light" or "Dark"); any other text leaves Qt's default look.
class StartupTheme final {
public:
    StartupTheme() = delete;

    static std::optional<Theme> fromSetting(const QString& value);
};
