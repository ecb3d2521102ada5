#include "tessaloom/gui/window/addimagesaction.h"

#include <QIcon>

AddImagesAction::AddImagesAction(QWidget* parent)
    : AbstractImagesAction(parent) {
    setText(tr("Add images..."));
    setIcon(QIcon::fromTheme(QStringLiteral("add-images")));
    setStatusTip(tr("Add images to the existing sequence"));
    connect(this, &QAction::triggered, this, &AddImagesAction::execute);
}

void AddImagesAction::setModel(const std::shared_ptr<PrintData>& print) { m_print = print; }

void AddImagesAction::execute() {
    if (!m_print)
        return;
    const QList<QString> paths = selectImages();
    if (!paths.isEmpty())
        appendViews(*m_print, paths);
}
