#include "tessaloom/gui/window/optionsaction.h"

#include "tessaloom/gui/window/dialogrunner.h"
#include "tessaloom/gui/dialogs/optionswidget.h"

#include <QIcon>

OptionsAction::OptionsAction(QWidget* parent)
    : QAction(parent) {
    setText(tr("Options..."));
    setStatusTip(tr("Open options dialog"));
    setIcon(QIcon::fromTheme(QStringLiteral("cog")));
    connect(this, &QAction::triggered, this, &OptionsAction::execute);
}

void OptionsAction::execute() {
    DialogRunner::run(*this, new OptionsWidget(), tr("Options"), QStringLiteral("cog"));
}
