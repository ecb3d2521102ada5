#include "tessaloom/gui/window/openquiltwindowaction.h"

#include "tessaloom/actions/backgroundjob.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/quiltwidget.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/window/dialogrunner.h"
#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/simplemessagebox.h"
#include "common/sessionproperties.h"
#include "common/statuscontroller.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "interlacer/quiltworker.h"
#include "interlacer/quiltworkerpayload.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QWidget>

namespace {
const QString IconName = QStringLiteral("grid");

std::uint16_t pixels(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
}
} // namespace

OpenQuiltWindowAction::OpenQuiltWindowAction(QWidget* parent)
    : QAction(parent) {
    setText(tr("Export quilt..."));
    setStatusTip(tr("Open quilt export dialog"));
    setIcon(QIcon::fromTheme(IconName));
    connect(this, &QAction::triggered, this, &OpenQuiltWindowAction::execute);
}

// The records only join the dialog's list: each stays a member of the project's
// list, which keeps hearing its changes while and after this list lives.
std::shared_ptr<FilesData> OpenQuiltWindowAction::chooseViews(const ProjectData& project,
                                                              const ThumbListView& strip) {
    auto chosen = std::make_shared<FilesData>();
    const auto* model = qobject_cast<const ImageListViewModel*>(strip.model());
    const QModelIndexList selected =
        strip.selectionModel() ? strip.selectionModel()->selectedIndexes() : QModelIndexList();
    if (model && !selected.isEmpty()) {
        for (const QModelIndex& index : selected)
            chosen->append(model->itemFromIndex(index));
        return chosen;
    }
    for (const auto& file : *project.print()->image()->files())
        if (file->isEnabled())
            chosen->append(file);
    return chosen;
}

QWidget* OpenQuiltWindowAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

void OpenQuiltWindowAction::execute() {
    if (!m_project || !m_thumbListView)
        return;
    const std::shared_ptr<FilesData> views = chooseViews(*m_project, *m_thumbListView);
    auto model = std::make_shared<QuiltViewModel>(m_project->quilt(), views);
    auto* content = new QuiltWidget();
    content->setModel(model);
    if (!DialogRunner::run(*this, content, tr("Export quilt"), IconName) || !checkGrid(*model))
        return;
    const QString outputFile = selectOutputFile();
    if (!outputFile.isEmpty())
        createQuilt(model, outputFile);
}

QString OpenQuiltWindowAction::selectOutputFile() {
    // The worker writes PNG data whatever the name: the suffix says so.
    return FileUtils::getSaveFile(parentWidget(), tr("Select quilt file name"), Config::getSettingsFile(),
                                  SessionProperties::Files::LAST_OPEN_DIR, tr("Image (*.png)"));
}

QuiltWorkerPayload OpenQuiltWindowAction::createPayload(const QuiltViewModel& model,
                                                        const QString& outputFile) {
    QuiltWorkerPayload::Data data;
    data.inputFiles = model.files();
    data.outputFile = outputFile;
    data.layout = model.layout() == QuiltLayout::TOP_DOWN ? Quilt::TopDown : Quilt::BottomUp;
    data.rows = static_cast<std::uint8_t>(model.rows());
    data.cols = static_cast<std::uint8_t>(model.cols());
    data.blockWidth = pixels(model.blockWidth());
    data.blockHeight = pixels(model.blockHeight());
    return QuiltWorkerPayload(std::move(data));
}

bool OpenQuiltWindowAction::checkGrid(const QuiltViewModel& model) {
    if (model.rows() <= MaxGridSide && model.cols() <= MaxGridSide)
        return true;
    SimpleMessageBox::critical(parentWidget(), tr("Error"),
                               tr("A quilt has at most %1 rows and %1 columns.").arg(MaxGridSide) + '\n',
                               QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void OpenQuiltWindowAction::createQuilt(const std::shared_ptr<QuiltViewModel>& model,
                                        const QString& outputFile) {
    if (!checkGrid(*model))
        return;
    auto controller = std::make_shared<StatusController>();
    auto* worker = new QuiltWorker(createPayload(*model, outputFile));
    worker->setStatusController(controller);
    BackgroundJob::start({.context = this,
                          .parent = parentWidget(),
                          .title = tr("Generating quilt"),
                          .iconName = IconName,
                          .controller = controller,
                          .hub = nullptr},
                         worker, [worker] { worker->onStarted(); });
    emit actionExecuted();
}
