#include "tessaloom/gui/window/loadimagesaction.h"

#include "data/filesdata.h"
#include "data/printdata.h"

#include <QIcon>

LoadImagesAction::LoadImagesAction(QWidget* parent)
    : AbstractImagesAction(parent) {
    setText(tr("Load images..."));
    setIcon(QIcon::fromTheme(QStringLiteral("load-images")));
    setStatusTip(tr("Load images to be interlaced"));
    connect(this, &QAction::triggered, this, &LoadImagesAction::execute);
}

void LoadImagesAction::setModel(const std::shared_ptr<PrintData>& print) { m_print = print; }

// The old views go only once new ones were chosen.
void LoadImagesAction::execute() {
    if (!m_print)
        return;
    const QList<QString> paths = selectImages();
    if (paths.isEmpty())
        return;
    m_print->image()->files()->clear();
    appendViews(*m_print, paths);
}
