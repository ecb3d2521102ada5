#include "common/gui/simplemainwindow.h"

#include <QGuiApplication>
#include <QScreen>

SimpleMainWindow::SimpleMainWindow(QWidget* parent)
    : QMainWindow(parent) {}

SimpleMainWindow::~SimpleMainWindow() = default;

void SimpleMainWindow::showMaximized() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    QMainWindow::showMaximized();
}
