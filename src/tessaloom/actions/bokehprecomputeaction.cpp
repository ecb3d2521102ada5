#include "tessaloom/actions/bokehprecomputeaction.h"

#include "tessaloom/actions/imagefit.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/projectdata.h"

#include <QIcon>

BokehPrecomputeAction::BokehPrecomputeAction(std::shared_ptr<FilesData> files, QObject* parent)
    : ViewBatchAction(std::move(files), parent) {
    setText(tr("Precompute bokeh"));
    setIcon(QIcon::fromTheme(iconName()));
    setToolTip(tr("Generate refocused images for all images using focus parameters from BokehData"));
    connect(this, &QAction::triggered, this, &BokehPrecomputeAction::onTriggered);
}

BokehPrecomputeAction::~BokehPrecomputeAction() = default;

QString BokehPrecomputeAction::title() const { return tr("Precompute bokeh"); }

QString BokehPrecomputeAction::iconName() const { return QStringLiteral("depth-of-field-2"); }

QList<std::shared_ptr<FileData>> BokehPrecomputeAction::getFilesToProcess() const {
    QList<std::shared_ptr<FileData>> views;
    if (!files())
        return views;
    for (qsizetype i = 0; i < files()->size(); ++i) {
        const std::shared_ptr<FileData>& view = files()->item(static_cast<int>(i));
        if (view && !view->isBokehImageGenerated())
            views.append(view);
    }
    return views;
}

void BokehPrecomputeAction::onTriggered() {
    if (!files())
        return;
    // Before anything else, so that a trigger with nothing to do still stops a running batch.
    stopPreviousBatch();
    if (!m_project || !m_project->bokeh()) {
        showInformation(tr("No bokeh parameters available."), false);
        return;
    }
    const QList<std::shared_ptr<FileData>> views = getFilesToProcess();
    if (views.isEmpty()) {
        showInformation(tr("All refocused images have already been generated with current parameters."),
                        false);
        return;
    }
    QList<Item> items;
    for (const std::shared_ptr<FileData>& view : views)
        items.append(itemFor(view));
    runBatch(items,
             bokehJob(focusParameters(*m_project), QSize(ImageFit::PREVIEW_SIDE, ImageFit::PREVIEW_SIDE)));
}
