/*
 * Draws sample windows and hands them to WindowShot::save: sheets of icons, tool buttons and
 * widgets under both the dark and the light theme, and the bundled pictures once. The fixture
 * skips a test when window shots are off and puts the light theme back afterwards. Where a test
 * loops over the looks, it sets the theme first and then builds a new window on the stack. The
 * checks cover the icon count and a non-empty result from save; how a picture looks is left to
 * whoever opens it.
 */
#include "common/gui/themeutils.h"

#include "support/windowshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Look {
    Theme theme;
    const char* name;
};

constexpr Look looks[] = {{Dark, "dark"}, {Light, "light"}};

// Takes the names from the light theme's 24 pixel folder alone; the same names are then looked up
// in the dark theme. completeBaseName() drops just the last suffix, so a dot inside a name
// survives. The sort is needed because QDirIterator promises no order, and the order decides each
// icon's cell.
QStringList iconNames() {
    QStringList names;
    QDirIterator it(QStringLiteral(":/icons/light-style/actions/24"), {QStringLiteral("*.svg")});
    while (it.hasNext())
        names << QFileInfo(it.next()).completeBaseName();
    std::sort(names.begin(), names.end());
    return names;
}

class ThemeScreenshot : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (!WindowShot::enabled())
            GTEST_SKIP() << WindowShot::skipReason().toStdString();
    }
    void TearDown() override { ThemeUtils::setTheme(Light); }
};

// Every icon at its own size and at twice it, with its name, on the window's background.
TEST_F(ThemeScreenshot, IconSheet) {
    const QStringList names = iconNames();
    // Adding or removing an svg in that folder means changing this count. At 10 columns, 92 icons
    // fill nine rows and leave two for a tenth.
    ASSERT_EQ(names.size(), 92);
    for (const auto& [theme, lookName] : looks) {
        // Has to precede the lookups below: fromTheme() searches the theme in force, and the
        // labels keep finished pixmaps that a later switch would not redraw.
        ThemeUtils::setTheme(theme);
        QWidget sheet;
        auto* grid = new QGridLayout(&sheet);
        grid->setSpacing(4);
        constexpr int columns = 10;
        for (int i = 0; i < names.size(); ++i) {
            auto* cell = new QWidget;
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(1);
            auto* icons = new QHBoxLayout;
            const QIcon icon = QIcon::fromTheme(names[i]);
            for (const int size : {24, 48}) {
                auto* label = new QLabel;
                label->setPixmap(icon.pixmap(size, size));
                icons->addWidget(label, 0, Qt::AlignBottom);
            }
            layout->addLayout(icons);
            // Zero-width spaces let long names wrap after their dashes.
            auto* name = new QLabel(QString(names[i]).replace('-', QStringLiteral("-\u200b")));
            name->setWordWrap(true);
            name->setFixedWidth(88);
            QFont font = name->font();
            font.setPointSizeF(font.pointSizeF() * 0.8);
            name->setFont(font);
            layout->addWidget(name);
            // Icon 23 lands in row 2, column 3.
            grid->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
        }
        EXPECT_FALSE(WindowShot::save(&sheet, QStringLiteral("icons-%1").arg(lookName)).isEmpty());
    }
}

TEST_F(ThemeScreenshot, DisabledToolButton) {
    for (const auto& [theme, lookName] : looks) {
        ThemeUtils::setTheme(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QToolBar;
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const char* name : {"zoom-in", "edit-delete", "document-save"}) {
            QAction* enabled = bar->addAction(QIcon::fromTheme(name), QString::fromLatin1(name));
            // Disabling the second action makes its button paint the same icon in Disabled mode,
            // right beside its normal twin.
            QAction* disabled =
                bar->addAction(QIcon::fromTheme(name), QStringLiteral("%1 (disabled)").arg(name));
            disabled->setEnabled(false);
            Q_UNUSED(enabled);
            bar->addSeparator();
        }
        layout->addWidget(bar);
        // A bar narrower than its hint would move buttons into its extension menu and out of the
        // picture; the 24 leaves room for the layout's margins.
        window.setMinimumWidth(bar->sizeHint().width() + 24);
        EXPECT_FALSE(
            WindowShot::save(&window, QStringLiteral("tool-button-disabled-%1").arg(lookName)).isEmpty());
    }
}

// Fields, lists, selections and disabled text under each look's palette and sheet.
TEST_F(ThemeScreenshot, Widgets) {
    for (const auto& [theme, lookName] : looks) {
        ThemeUtils::setTheme(theme);
        QWidget window;
        auto* form = new QFormLayout(&window);
        form->addRow(QStringLiteral("Field"), new QLineEdit(QStringLiteral("print.png")));
        auto* selected = new QLineEdit(QStringLiteral("selected text"));
        selected->selectAll();
        form->addRow(QStringLiteral("Selected"), selected);
        auto* readOnly = new QLineEdit(QStringLiteral("read-only value"));
        readOnly->setReadOnly(true);
        form->addRow(QStringLiteral("Read-only"), readOnly);
        auto* disabled = new QLineEdit(QStringLiteral("disabled value"));
        disabled->setEnabled(false);
        // Made by hand because addRow() with a text creates its own label, which would stay
        // enabled beside the disabled field.
        auto* disabledLabel = new QLabel(QStringLiteral("Disabled"));
        disabledLabel->setEnabled(false);
        form->addRow(disabledLabel, disabled);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
        form->addRow(QStringLiteral("Choice"), combo);
        auto* check = new QCheckBox(QStringLiteral("Disabled option"));
        check->setEnabled(false);
        form->addRow(QString(), check);
        auto* list = new QListWidget;
        list->setAlternatingRowColors(true);
        for (const char* item : {"view-01.png", "view-02.png", "view-03.png", "view-04.png"})
            list->addItem(QString::fromLatin1(item));
        // setCurrentRow() also selects the row, so view-02.png shows the highlight.
        list->setCurrentRow(1);
        list->setFixedHeight(90);
        form->addRow(QStringLiteral("List"), list);
        auto* disabledList = new QListWidget;
        disabledList->addItems({QStringLiteral("disabled-01.png"), QStringLiteral("disabled-02.png")});
        // A selected row in a disabled list is painted with the Disabled group's highlight.
        disabledList->setCurrentRow(0);
        disabledList->setEnabled(false);
        disabledList->setFixedHeight(50);
        form->addRow(QStringLiteral("Disabled list"), disabledList);
        window.resize(360, window.sizeHint().height());
        EXPECT_FALSE(WindowShot::save(&window, QStringLiteral("widgets-%1").arg(lookName)).isEmpty());
    }
}

// The pictures of the bundle, the splash and the application icon at each of its sizes.
TEST_F(ThemeScreenshot, Pictures) {
    // No theme is set here, so the window takes the one in force: light, once an earlier test of
    // this fixture has been torn down.
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* splash = new QLabel;
    splash->setPixmap(QPixmap(QStringLiteral(":/resources/splash/Splash.png")));
    grid->addWidget(splash, 0, 0, 1, 3);
    const QStringList pictures = {"LoadingImageError", "LoadingImage", "Anaglyph",
                                  "Interlacer",        "Deinterlacer", "PitchTest"};
    for (int i = 0; i < pictures.size(); ++i) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap(QStringLiteral(":/resources/images/%1.svg").arg(pictures[i])));
        // Three to a row below the splash: picture 4, Deinterlacer, goes to row 2, column 1.
        grid->addWidget(label, 1 + i / 3, i % 3);
    }
    auto* icons = new QHBoxLayout;
    const QIcon application(QStringLiteral(":/tessaloom.ico"));
    for (const int size : {16, 32, 48, 256}) {
        auto* label = new QLabel;
        label->setPixmap(application.pixmap(size, size));
        icons->addWidget(label, 0, Qt::AlignBottom);
    }
    grid->addLayout(icons, 0, 3, 1, 1);
    EXPECT_FALSE(WindowShot::save(&window, QStringLiteral("pictures")).isEmpty());
}

} // namespace
