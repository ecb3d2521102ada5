#include "tessaloom/windowed/startuptheme.h"

#include <gtest/gtest.h>

namespace {
TEST(StartupThemeTest, OnlyTheExactNamesChooseALook) {
    const struct {
        const char* setting;
        std::optional<Theme> theme;
    } cases[] = {{"Light", Theme::Light}, {"Dark", Theme::Dark}, {"light", std::nullopt},
                 {"DARK", std::nullopt},  {"", std::nullopt},    {"Blue", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(StartupTheme::fromSetting(QString::fromLatin1(c.setting)), c.theme);
    }
}
} // namespace
