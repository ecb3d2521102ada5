#include "tessaloom/gui/window/aboutaction.h"

#include "tessaloom/gui/window/dialogrunner.h"
#include "tessaloom/gui/dialogs/aboutwidget.h"

#include <QCoreApplication>
#include <QIcon>

AboutAction::AboutAction(QWidget* parent)
    : QAction(parent) {
    setText(tr("About"));
    setStatusTip(tr("Open product information dialog"));
    setIcon(QIcon::fromTheme(QStringLiteral("help-about")));
    connect(this, &QAction::triggered, this, &AboutAction::execute);
}

void AboutAction::execute() {
    DialogRunner::run(*this, new AboutWidget(), QCoreApplication::applicationName(),
                      QStringLiteral("help-about"));
}
