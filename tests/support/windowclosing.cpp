#include "support/windowclosing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

void WindowClosing::byEscape(QWidget& window) {
    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
}

void WindowClosing::byTitleBar(QWidget& window) {
    // Sent to the native window, as the window system does, not to the widget.
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}
