#include "tessaloom/gui/dialogs/aboutwidget.h"

#include "support/qtprinters.h"
#include "support/windowshot.h"

#include "common/gui/simpledialog.h"

#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
QLabel* label(const QWidget& widget, const char* name) {
    auto* found = widget.findChild<QLabel*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}
} // namespace

TEST(AboutWidgetTest, ShowsVersionLinkNoticeAndSplash) {
    AboutWidget about;
    EXPECT_STREQ(about.metaObject()->className(), "AboutWidget");
    EXPECT_EQ(label(about, "topLeftLabel")->text(), "Version: 3.1.1<br/>Date: ");

    QLabel* link = label(about, "topRightLabel");
    EXPECT_EQ(link->text(), "<a href=\"https://marrowfield.example/\">marrowfield.example</a>");
    EXPECT_TRUE(link->openExternalLinks());
    EXPECT_EQ(link->textFormat(), Qt::RichText);
    EXPECT_EQ(link->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(link->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));

    const QString notice = label(about, "bottomRightLabel")->text();
    EXPECT_TRUE(notice.contains(QStringLiteral("-%1 ").arg(QDate::currentDate().year())))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("Marrowfield"));

    const QLabel* splash = label(about, "splashImageLabel");
    EXPECT_FALSE(splash->pixmap().isNull());
    // Shown at its own size, not scaled.
    EXPECT_EQ(splash->pixmap().size(), QPixmap(":/resources/splash/Splash.png").size());
    EXPECT_FALSE(splash->hasScaledContents());
    const auto* tabs = about.findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "creditsTab");
    EXPECT_EQ(tabs->tabText(0), "About");
}

TEST(AboutWidgetScreenshot, Card) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    auto* about = new AboutWidget;
    about->resize(about->sizeHint());
    auto* dialog = new SimpleDialog(about);
    dialog->setWindowTitle("About");
    EXPECT_FALSE(WindowShot::save(dialog, "about").isEmpty());
    dialog->close();
}
