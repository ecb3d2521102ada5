#pragma once

#include <QMainWindow>

// Base of the main window: showing it maximised first fits it to the primary screen.
class SimpleMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit SimpleMainWindow(QWidget* parent = nullptr);
    ~SimpleMainWindow() override;

    // Hides QMainWindow::showMaximized on purpose: sets the screen's available geometry first.
    void showMaximized();
};
