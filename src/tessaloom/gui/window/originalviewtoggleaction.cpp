#include "tessaloom/gui/window/originalviewtoggleaction.h"

#include <QIcon>

OriginalViewToggleAction::OriginalViewToggleAction(QObject* parent)
    : QAction(parent) {
    setObjectName(QStringLiteral("originalViewAction"));
    setCheckable(true);
    setChecked(true);
    setIcon(QIcon::fromTheme(QStringLiteral("eye")));
    setToolTip(tr("Show original image"));
}
