#include "tessaloom/actions/depthprecomputeaction.h"

#include "tessaloom/actions/imagefit.h"

#include "data/filedata.h"
#include "data/filesdata.h"

#include <QIcon>

DepthPrecomputeAction::DepthPrecomputeAction(std::shared_ptr<FilesData> files, QObject* parent)
    : ViewBatchAction(std::move(files), parent) {
    setText(tr("Precompute depth maps"));
    setIcon(QIcon::fromTheme(iconName()));
    setToolTip(tr("Generate depth maps for all images in the project"));
    connect(this, &QAction::triggered, this, &DepthPrecomputeAction::onTriggered);
}

DepthPrecomputeAction::~DepthPrecomputeAction() = default;

QString DepthPrecomputeAction::title() const { return tr("Precompute depth maps"); }

QString DepthPrecomputeAction::iconName() const { return QStringLiteral("depth-view"); }

QList<std::shared_ptr<FileData>> DepthPrecomputeAction::getFilesToProcess() const {
    QList<std::shared_ptr<FileData>> views;
    if (!files())
        return views;
    for (qsizetype i = 0; i < files()->size(); ++i) {
        const std::shared_ptr<FileData>& view = files()->item(static_cast<int>(i));
        if (view && !view->isDepthThumbnailGenerated())
            views.append(view);
    }
    return views;
}

void DepthPrecomputeAction::onTriggered() {
    if (!files())
        return;
    // Before anything else, so that a trigger with nothing to do still stops a running batch.
    stopPreviousBatch();
    const QList<std::shared_ptr<FileData>> views = getFilesToProcess();
    if (views.isEmpty()) {
        showInformation(tr("All depth maps have already been generated."), false);
        return;
    }
    QList<Item> items;
    for (const std::shared_ptr<FileData>& view : views)
        items.append(itemFor(view));
    runBatch(items, depthJob(QSize(ImageFit::PREVIEW_SIDE, ImageFit::PREVIEW_SIDE)));
}
