#include "tessaloom/gui/window/loadinterlacedimageaction.h"

#include "data/simulationdata.h"

#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/sessionproperties.h"

#include <QIcon>

LoadInterlacedImageAction::LoadInterlacedImageAction(QWidget* parent)
    : QAction(parent) {
    setText(tr("Load interlaced image..."));
    setStatusTip(tr("Load interlaced image"));
    setIcon(QIcon::fromTheme(QStringLiteral("load-interlaced-image")));
    connect(this, &QAction::triggered, this, &LoadInterlacedImageAction::execute);
}

void LoadInterlacedImageAction::execute() {
    if (!m_model)
        return;
    const QString path = FileUtils::getOpenFile(qobject_cast<QWidget*>(parent()), tr("Load interlaced image"),
                                                Config::getSettingsFile(),
                                                SessionProperties::Files::LAST_OPEN_DIR, tr("Image (*.png)"));
    if (!path.isEmpty())
        m_model->setInputImageFileName(path);
}
