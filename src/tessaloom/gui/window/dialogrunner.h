#pragma once

#include <QString>

class QAction;
class QWidget;

// Shows a content widget in a modal SimpleDialog and returns when it closes;
// the dialog deletes itself with its content.
class DialogRunner final {
public:
    DialogRunner() = delete;

    // True when the dialog ended accepted.
    static bool run(const QAction& action, QWidget* content, const QString& title, const QString& iconName);
};
