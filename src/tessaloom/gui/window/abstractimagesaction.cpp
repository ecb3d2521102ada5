#include "tessaloom/gui/window/abstractimagesaction.h"

#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/sessionproperties.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/printdata.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include <algorithm>
#include <memory>

const QString AbstractImagesAction::imageFilter = QStringLiteral("Images (*.jpg *.jpeg *.png *.tif *.tiff)");

AbstractImagesAction::AbstractImagesAction(QWidget* parent)
    : QAction(parent) {}

QWidget* AbstractImagesAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

QList<QString> AbstractImagesAction::selectImages() {
    // Belongs to this one call; the box starts unticked every time.
    auto reverse = std::make_shared<bool>(false);
    const auto addReverseBox = [reverse](QFileDialog* dialog) {
        auto* box = new QCheckBox(tr("Load in reverse order"), dialog);
        box->setObjectName(QStringLiteral("reverseOrderCheckBox"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(box, grid->rowCount(), 1);
        connect(box, &QCheckBox::clicked, box, [reverse](bool checked) { *reverse = checked; });
    };
    QList<QString> paths =
        FileUtils::getOpenFiles(parentWidget(), tr("Select images"), Config::getSettingsFile(),
                                SessionProperties::Files::LAST_OPEN_DIR, imageFilter, addReverseBox);
    if (!paths.isEmpty() && *reverse)
        std::ranges::reverse(paths);
    return paths;
}

void AbstractImagesAction::appendViews(PrintData& print, const QList<QString>& paths) {
    FilesData& files = *print.image()->files();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        auto file = std::make_shared<FileData>();
        file->setFilePath(info.filePath());
        file->setFileName(info.fileName());
        files.append(file);
    }
}
