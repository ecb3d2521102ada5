#include "tessaloom/actions/bokehexportaction.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/projectdata.h"

#include <QIcon>

BokehExportAction::BokehExportAction(std::shared_ptr<FilesData> files, QObject* parent)
    : ViewBatchAction(std::move(files), parent) {
    setText(tr("Export bokeh images..."));
    setIcon(QIcon::fromTheme(iconName()));
    setToolTip(tr("Export refocused images using focus parameters from BokehData"));
    connect(this, &QAction::triggered, this, &BokehExportAction::onTriggered);
}

BokehExportAction::~BokehExportAction() = default;

QString BokehExportAction::title() const { return tr("Export bokeh images"); }

QString BokehExportAction::iconName() const { return QStringLiteral("depth-of-field-2"); }

void BokehExportAction::onTriggered() {
    stopPreviousBatch();
    if (!files() || files()->size() == 0) {
        showInformation(tr("No images loaded in the project."), true);
        return;
    }
    if (!m_project || !m_project->bokeh()) {
        showInformation(tr("No bokeh parameters available."), true);
        return;
    }
    const QString folder = selectOutputFolder();
    if (folder.isEmpty() || !confirmFolder(folder))
        return;
    runBatch(allViews(true), bokehJob(focusParameters(*m_project), QSize(-1, -1), folder));
}
