#include "common/gui/simplemainwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

TEST(SimpleMainWindowTest, ShowingMaximisedFirstFitsThePrimaryScreen) {
    SimpleMainWindow window;
    window.resize(200, 100);
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.frameGeometry().size().expandedTo(window.size()),
              QGuiApplication::primaryScreen()->availableGeometry().size());
}
