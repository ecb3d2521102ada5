/*
 * Checks what ThemeUtils::setTheme leaves behind in the application: icon theme, style, palette,
 * style sheet and icon search paths. It also checks the icons that the dark and light styles hand
 * out and how they draw disabled ones. Expected values are fixed colours, the sheets in the
 * resources, or a newly created Fusion style asked the same question. The state under test belongs
 * to the whole process, so tests set the theme they need and the fixture ends each one in light.
 */
#include "common/gui/themeutils.h"

#include "common/gui/commonstyle.h"
#include "common/gui/darkstyle.h"
#include "common/gui/lightstyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// With an application style sheet Qt wraps the style in its sheet style, which
// holds the style it was given as its child.
template <typename Style>
Style* currentStyle() {
    // The cast succeeds when the style is not wrapped. Otherwise the search goes one level down
    // and no further, and gives null if the style found there is of another type.
    QStyle* style = QApplication::style();
    if (auto* direct = qobject_cast<Style*>(style))
        return direct;
    return style->findChild<Style*>(Qt::FindDirectChildrenOnly);
}

// A file that cannot be opened gives an empty string. Callers check for that before comparing,
// because a missing resource and an application without a sheet would otherwise count as equal.
QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(file.readAll());
}

// Reads the colours from Fusion at run time, so the light test follows the Qt in use and needs no
// constants. The factory passes ownership to the caller, hence the unique_ptr.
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
    // Without a group, color() reads the palette's current group, Active unless changed, so the
    // disabled colours have to be asked for by group.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(127, 127, 127));
    // QColor compares alpha too, so an opaque black would not pass here.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Light), QColor(Qt::transparent));
    const QString sheet = resourceText(QStringLiteral(":/icons/dark-style/style.qss"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

TEST_F(ThemeUtilsTest, LightSetsIconThemeFusionPaletteAndSheet) {
    // Starting from dark makes the light call change something; with light already in force the
    // checks would pass even if it did nothing.
    ThemeUtils::setTheme(Dark);
    ThemeUtils::setTheme(Light);

    EXPECT_EQ(QIcon::themeName(), "light-style");
    auto* style = currentStyle<LightStyle>();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), "fusion");
    const QPalette expected = fusionPalette();
    const QPalette palette = QApplication::palette();
    // Three groups by seven roles give 21 comparisons; roles outside this list are not checked.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                QPalette::Button, QPalette::Highlight, QPalette::HighlightedText})
            EXPECT_EQ(palette.color(group, role), expected.color(group, role)) << group << " " << role;
    }
    const QString sheet = resourceText(QStringLiteral(":/icons/light-style/style.qss"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

TEST_F(ThemeUtilsTest, WidgetMadeBeforeASwitchTakesTheNewLook) {
    ThemeUtils::setTheme(Light);
    QLineEdit field;
    field.resize(80, 24);
    // grab() renders the field without showing it. Point (40, 12) is the middle of the empty 80 by
    // 24 field, clear of frame and text. The light colour is measured here and compared again
    // after the round trip through dark.
    const QColor lightBase = field.grab().toImage().pixelColor(40, 12);

    ThemeUtils::setTheme(Dark);
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(42, 42, 42));
    EXPECT_EQ(field.grab().toImage().pixelColor(40, 12), QColor(42, 42, 42));

    ThemeUtils::setTheme(Light);
    EXPECT_EQ(field.palette().color(QPalette::Base), fusionPalette().color(QPalette::Base));
    EXPECT_EQ(field.grab().toImage().pixelColor(40, 12), lightBase);
}

TEST_F(ThemeUtilsTest, UnknownThemeKeepsIconThemeAndStyle) {
    // Dark comes first so that a fallback to light would show up as a change.
    ThemeUtils::setTheme(Dark);
    ThemeUtils::setTheme(static_cast<Theme>(7));
    EXPECT_EQ(QIcon::themeName(), "dark-style");
    EXPECT_NE(currentStyle<DarkStyle>(), nullptr);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
}

TEST_F(ThemeUtilsTest, UpdateStyleOfNullWidgetDoesNothing) {
    ThemeUtils::setTheme(Dark);
    ThemeUtils::updateStyle(nullptr);
    EXPECT_NE(currentStyle<DarkStyle>(), nullptr);
}

struct MappedPixmap {
    QStyle::StandardPixmap pixmap;
    const char* name;
};

// Must agree with the styles' own mapping, name for name. Several pixmaps may share one name, as
// SP_ArrowLeft and SP_ArrowBack share go-previous.
const MappedPixmap mappedPixmaps[] = {
    {QStyle::SP_MessageBoxInformation, "dialog-information"},
    {QStyle::SP_MessageBoxWarning, "dialog-warning"},
    {QStyle::SP_MessageBoxCritical, "dialog-error"},
    {QStyle::SP_MessageBoxQuestion, "dialog-question"},
    {QStyle::SP_DesktopIcon, "user-desktop"},
    {QStyle::SP_TrashIcon, "edit-delete"},
    {QStyle::SP_ComputerIcon, "computer"},
    {QStyle::SP_DriveFDIcon, "media-floppy"},
    {QStyle::SP_DriveHDIcon, "drive-harddisk"},
    {QStyle::SP_FileIcon, "document"},
    {QStyle::SP_ToolBarHorizontalExtensionButton, "menu-expand"},
    {QStyle::SP_ToolBarVerticalExtensionButton, "menu-collapse"},
    {QStyle::SP_FileDialogToParent, "go-up"},
    {QStyle::SP_FileDialogNewFolder, "folder-new"},
    {QStyle::SP_FileDialogDetailedView, "file-dialog-detailed-view"},
    {QStyle::SP_FileDialogListView, "file-dialog-list-view"},
    {QStyle::SP_DirIcon, "folder"},
    {QStyle::SP_DialogOkButton, "dialog-ok"},
    {QStyle::SP_DialogCancelButton, "dialog-cancel"},
    {QStyle::SP_DialogOpenButton, "document-open"},
    {QStyle::SP_DialogSaveButton, "document-save"},
    {QStyle::SP_DialogCloseButton, "dialog-close"},
    {QStyle::SP_DialogApplyButton, "dialog-apply"},
    {QStyle::SP_DialogResetButton, "document-save"},
    {QStyle::SP_DialogYesButton, "dialog-yes"},
    {QStyle::SP_DialogNoButton, "dialog-no"},
    {QStyle::SP_ArrowUp, "go-up"},
    {QStyle::SP_ArrowDown, "go-down"},
    {QStyle::SP_ArrowLeft, "go-previous"},
    {QStyle::SP_ArrowRight, "go-next"},
    {QStyle::SP_ArrowBack, "go-previous"},
    {QStyle::SP_ArrowForward, "go-next"},
    {QStyle::SP_DirHomeIcon, "user-home"},
};

// Brings icons to one size, pixel ratio and format, because QImage's comparison also fails on
// differing formats. The ratio of 1.0 keeps the screen's scaling out of the result.
QImage iconImage(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(QSize(24, 24), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Dark ink on light, light ink on dark: the same name must draw differently.
TEST_F(ThemeUtilsTest, MappedStandardPixmapsComeFromTheCurrentTheme) {
    for (const Theme theme : {Dark, Light}) {
        ThemeUtils::setTheme(theme);
        // Fetched again after each switch, since setting an application style can delete the one
        // before it.
        QStyle* style = QApplication::style();
        for (const auto& [pixmap, name] : mappedPixmaps) {
            const QIcon icon = style->standardIcon(pixmap);
            EXPECT_EQ(icon.name(), name) << "pixmap " << pixmap << " theme " << theme;
            // Two null icons would give equal null images, so the comparison below needs this
            // check.
            EXPECT_FALSE(icon.isNull()) << name;
            EXPECT_EQ(iconImage(icon), iconImage(QIcon::fromTheme(name))) << name;
        }
    }
    ThemeUtils::setTheme(Dark);
    // Kept as an image and not as an icon, because a themed icon can be looked up anew after the
    // switch.
    const QImage dark = iconImage(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ThemeUtils::setTheme(Light);
    EXPECT_NE(iconImage(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion)), dark);
}

TEST_F(ThemeUtilsTest, UnmappedStandardPixmapsAreFusions) {
    ThemeUtils::setTheme(Dark);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto pixmap :
         {QStyle::SP_DriveCDIcon, QStyle::SP_TitleBarCloseButton, QStyle::SP_DirOpenIcon,
          QStyle::SP_DialogHelpButton, QStyle::SP_LineEditClearButton, QStyle::SP_MediaPlay}) {
        // An empty name is how themeIconName() reports a pixmap without a mapping; the icon then
        // has to match Fusion's in name and pixels.
        EXPECT_TRUE(CommonStyle::themeIconName(pixmap).isEmpty()) << pixmap;
        const QIcon icon = QApplication::style()->standardIcon(pixmap);
        const QIcon expected = fusion->standardIcon(pixmap);
        EXPECT_EQ(icon.name(), expected.name()) << pixmap;
        EXPECT_EQ(iconImage(icon), iconImage(expected)) << pixmap;
    }
}

TEST_F(ThemeUtilsTest, DarkDisabledIconsAreFlatGreyWithTheirAlpha) {
    DarkStyle style;
    QImage source(2, 1, QImage::Format_ARGB32);
    // A half-transparent red and an opaque blue. Both must turn into the same grey of 128, while
    // their alphas of 128 and 255 stay.
    source.setPixel(0, 0, qRgba(255, 0, 0, 128));
    source.setPixel(1, 0, qRgba(0, 200, 255, 255));
    const QPixmap pixmap = QPixmap::fromImage(source);

    QStyleOption option;
    // Fusion mixes its disabled and selected icons with colours from the option's palette, so both
    // styles get the same option.
    option.palette = QApplication::palette();
    const QImage disabled = style.generatedIconPixmap(QIcon::Disabled, pixmap, &option)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(disabled.pixel(0, 0), qRgba(128, 128, 128, 128));
    EXPECT_EQ(disabled.pixel(1, 0), qRgba(128, 128, 128, 255));

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const auto mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        EXPECT_EQ(style.generatedIconPixmap(mode, pixmap, &option).toImage(),
                  fusion->generatedIconPixmap(mode, pixmap, &option).toImage())
            << mode;
}

TEST_F(ThemeUtilsTest, LightDisabledIconsAreFusions) {
    LightStyle style;
    QImage source(1, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(43, 58, 74, 255));
    const QPixmap pixmap = QPixmap::fromImage(source);
    QStyleOption option;
    option.palette = QApplication::palette();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_EQ(style.generatedIconPixmap(QIcon::Disabled, pixmap, &option).toImage(),
              fusion->generatedIconPixmap(QIcon::Disabled, pixmap, &option).toImage());
}

// A name the theme lacks gives an empty icon, even with a desktop theme on the
// search path that has it.
TEST_F(ThemeUtilsTest, IconsComeOnlyFromTheProgramsThemes) {
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // Plants a red edit-copy in the common fallback theme hicolor and in two folders named like
    // the program's own themes, which covers a lookup by either name.
    for (const char* theme : {"hicolor", "dark-style", "light-style"}) {
        const QString folder = desktop.filePath(QStringLiteral("%1/24x24/actions").arg(theme));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Qt reads a theme's folders from its index.theme; without one the planted icons could not
        // be found and the test would prove nothing.
        QFile index(desktop.filePath(QStringLiteral("%1/index.theme").arg(theme)));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(QStringLiteral("[Icon Theme]\nName=%1\nDirectories=24x24/actions\n\n"
                                   "[24x24/actions]\nSize=24\nType=Fixed\n")
                        .arg(theme)
                        .toLatin1());
        QImage square(24, 24, QImage::Format_ARGB32);
        square.fill(Qt::red);
        ASSERT_TRUE(square.save(folder + QStringLiteral("/edit-copy.png")));
    }
    for (const Theme theme : {Dark, Light}) {
        // Set again in each round and before setTheme(), which has to replace the search paths.
        // The fallback path matters as well: fromTheme() tries loose files there when no theme has
        // the name.
        QIcon::setThemeSearchPaths({desktop.path(), QStringLiteral(":/icons")});
        QIcon::setFallbackSearchPaths({desktop.path() + QStringLiteral("/hicolor/24x24/actions")});
        ThemeUtils::setTheme(theme);
        EXPECT_EQ(QIcon::themeSearchPaths(), QStringList{":/icons"});
        // edit-copy is the planted name; the other two exist in neither place.
        for (const char* missing : {"edit-copy", "process-stop", "nonexistent"})
            EXPECT_TRUE(QIcon::fromTheme(missing).isNull()) << missing;
    }
}

} // namespace
