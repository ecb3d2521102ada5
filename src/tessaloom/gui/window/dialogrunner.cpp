#include "tessaloom/gui/window/dialogrunner.h"

#include "common/gui/simpledialog.h"

#include <QAction>
#include <QIcon>
#include <QWidget>

bool DialogRunner::run(const QAction& action, QWidget* content, const QString& title,
                       const QString& iconName) {
    content->adjustSize();
    auto* dialog = new SimpleDialog(content, qobject_cast<QWidget*>(action.parent()));
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon::fromTheme(iconName));
    return dialog->exec() == QDialog::Accepted;
}
