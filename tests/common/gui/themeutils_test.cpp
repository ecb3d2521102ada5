#include "common/gui/themeutils.h"

#include "common/gui/commonstyle.h"
#include "common/gui/darkstyle.h"
#include "common/gui/lightstyle.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// With an application style sheet Qt wraps the style in its sheet style, which
// holds the style it was given as its child.
template <typename Style>
Style* currentStyle() {
    QStyle* style = QApplication::style();
    if (auto* direct = qobject_cast<Style*>(style))
        return direct;
    return style->findChild<Style*>(Qt::FindDirectChildrenOnly);
}

QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(file.readAll());
}

QPalette fusionPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

class ThemeUtilsTest : public ::testing::Test {
protected:
    void TearDown() override { ThemeUtils::setTheme(Light); }
};

TEST_F(ThemeUtilsTest, DarkSetsIconThemeStylePaletteAndSheet) {
    ThemeUtils::setTheme(Dark);

    EXPECT_EQ(QIcon::themeName(), "dark-style");
    auto* style = currentStyle<DarkStyle>();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), "fusion");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor(53, 53, 53));
    EXPECT_EQ(palette.color(QPalette::Base), QColor(42, 42, 42));
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor(42, 130, 218));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(127, 127, 127));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Light), QColor(Qt::transparent));
    const QString sheet = resourceText(QStringLiteral(":/icons/dark-style/style.qss"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

TEST_F(ThemeUtilsTest, LightSetsIconThemeFusionPaletteAndSheet) {
    ThemeUtils::setTheme(Dark);
    ThemeUtils::setTheme(Light);

    EXPECT_EQ(QIcon::themeName(), "light-style");
    auto* style = currentStyle<LightStyle>();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), "fusion");
    const QPalette expected = fusionPalette();
    const QPalette palette = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                QPalette::Button, QPalette::Highlight, QPalette::HighlightedText})
            EXPECT_EQ(palette.color(group, role), expected.color(group, role)) << group << " " << role;
    }
    const QString sheet = resourceText(QStringLiteral(":/icons/light-style/style.qss"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

} // namespace
