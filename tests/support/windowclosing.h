#pragma once

class QWidget;

// Closes a shown window the ways a user does. GUI thread only.
class WindowClosing final {
public:
    // Escape, typed into the window's focus widget (the window itself when none has focus).
    static void byEscape(QWidget& window);
    // The close event the window system sends when the title bar's close button is clicked.
    static void byTitleBar(QWidget& window);

    WindowClosing() = delete;
};
