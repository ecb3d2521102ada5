#include "tessaloom/actions/depthexportaction.h"

#include "data/filedata.h"
#include "data/filesdata.h"

#include <QIcon>

DepthExportAction::DepthExportAction(std::shared_ptr<FilesData> files, QObject* parent)
    : ViewBatchAction(std::move(files), parent) {
    setText(tr("Export depth maps..."));
    setIcon(QIcon::fromTheme(iconName()));
    setToolTip(tr("Generate and export depth maps for all images to a folder"));
    connect(this, &QAction::triggered, this, &DepthExportAction::onTriggered);
}

DepthExportAction::~DepthExportAction() = default;

QString DepthExportAction::title() const { return tr("Export depth maps"); }

QString DepthExportAction::iconName() const { return QStringLiteral("depth-view"); }

void DepthExportAction::onTriggered() {
    stopPreviousBatch();
    if (!files() || files()->size() == 0) {
        showInformation(tr("No images loaded in the project."), true);
        return;
    }
    const QString folder = selectOutputFolder();
    if (folder.isEmpty() || !confirmFolder(folder))
        return;
    runBatch(allViews(true), depthJob(QSize(-1, -1), folder));
}
