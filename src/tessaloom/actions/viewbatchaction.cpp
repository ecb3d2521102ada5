#include "tessaloom/actions/viewbatchaction.h"

#include "tessaloom/actions/batchhandover.h"
#include "tessaloom/actions/batchreport.h"
#include "tessaloom/actions/depthpipelines.h"
#include "tessaloom/actions/exportnames.h"
#include "tessaloom/actions/runningjobs.h"

#include "common/gui/fileutils.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/safesavefile.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/staggeredrunner.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"
#include "data/bokehdata.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/projectdata.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace {

std::optional<float> readNumber(const QString& text) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void report(StatusController& controller, int value, const QString& message) {
    controller.setStatus(StatusBuilder::builder()
                             ->setValue(static_cast<std::uint8_t>(value))
                             ->setMessage(message)
                             ->setState(Status::Running)
                             ->build());
}

} // namespace

ViewBatchAction::ViewBatchAction(std::shared_ptr<FilesData> files, QObject* parent)
    : QAction(parent)
    , m_files(std::move(files))
    , m_handOver(std::make_shared<BatchHandOver>(this)) {}

ViewBatchAction::~ViewBatchAction() {
    cancelAndWait();
    // Pool threads may still hand results over: from now on they are dropped.
    m_handOver->detach();
}

void ViewBatchAction::setModel(const std::shared_ptr<FilesData>& files) { m_files = files; }

void ViewBatchAction::cancelAndWait() {
    if (m_controller)
        m_controller->interrupt();
    if (m_progressWatcher) {
        m_progressWatcher->disconnect();
        m_progressWatcher = nullptr;
    }
}

void ViewBatchAction::stopPreviousBatch() {
    if (m_controller)
        m_controller->interrupt();
    if (m_progressWatcher) {
        m_progressWatcher->disconnect();
        m_progressWatcher->deleteLater();
        m_progressWatcher = nullptr;
    }
}

QWidget* ViewBatchAction::dialogParent() const { return qobject_cast<QWidget*>(parent()); }

void ViewBatchAction::showInformation(const QString& text, bool withDefaultButton) {
    if (withDefaultButton) {
        SimpleMessageBox::information(dialogParent(), title(), text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QMessageBox::information(dialogParent(), title(), text, QMessageBox::Ok);
}

ViewBatchAction::FocusParameters ViewBatchAction::focusParameters(const ProjectData& project) {
    FocusParameters parameters;
    const std::shared_ptr<BokehData> bokeh = project.bokeh();
    if (!bokeh)
        return parameters;
    if (const std::optional<float> blur = readNumber(bokeh->blurAmount()))
        parameters.blurAmount = *blur;
    const std::optional<float> x = readNumber(bokeh->focusPoint().x());
    const std::optional<float> y = readNumber(bokeh->focusPoint().y());
    if (x && y)
        parameters.point = QPointF(*x, *y);
    return parameters;
}

void ViewBatchAction::storeDepth(FileData& view, const QByteArray& thumbnail, const QByteArray& preview) {
    view.beginDataChange();
    view.setDepthThumbnail(thumbnail);
    view.setDepthImage(preview);
    view.setDepthThumbnailGenerated(true);
    view.endDataChange();
}

void ViewBatchAction::storeBokeh(FileData& view, const QByteArray& thumbnail, const QByteArray& preview) {
    view.beginDataChange();
    view.setBokehThumbnail(thumbnail);
    view.setBokehImage(preview);
    view.setBokehImageGenerated(true);
    view.endDataChange();
}

// Also on the runner's own threads: the runner's manager may hold the global pool's
// last thread while it waits for them.
bool ViewBatchAction::releasePoolPlace() {
    QThreadPool::globalInstance()->releaseThread();
    return true;
}

void ViewBatchAction::takePoolPlaceBack(bool released) {
    if (released)
        QThreadPool::globalInstance()->reserveThread();
}

ViewBatchAction::Item ViewBatchAction::itemFor(const std::shared_ptr<FileData>& view,
                                               const QString& outputName) {
    auto snapshot = std::make_shared<FileData>(*view);
    // Read and released on the runner's threads: it belongs to none.
    snapshot->moveToThread(nullptr);
    return Item{view, snapshot, outputName};
}

QString ViewBatchAction::displayName(const FileData& view) {
    // Only the last part of a stored name: a name from a project file must not lead out of the folder.
    const QString name = QFileInfo(view.fileName()).fileName();
    return name.isEmpty() ? QFileInfo(view.filePath()).fileName() : name;
}

QString ViewBatchAction::selectOutputFolder() {
    SessionSettings* settings = SessionSettings::instance();
    QString start =
        settings ? settings->value(SessionProperties::Files::LAST_EXPORT_DIR).toString() : QString();
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = QDir::homePath();
    const QString folder =
        FileUtils::getOpenFolder(dialogParent(), tr("Select export folder"), start,
                                 FileUtils::createCleanFolderDialogCustomization(tr("Export")));
    if (!folder.isEmpty() && settings)
        settings->setValue(SessionProperties::Files::LAST_EXPORT_DIR, folder);
    return folder;
}

bool ViewBatchAction::confirmFolder(const QString& folder) {
    const qsizetype files = QDir(folder).entryList(QDir::Files, QDir::NoSort).size();
    if (files == 0)
        return true;
    const QString text =
        tr("The selected folder contains %1 file(s).\n\nDo you want to continue?").arg(files);
    return SimpleMessageBox::question(dialogParent(), tr("Folder not empty"), text,
                                      QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No) == QMessageBox::Yes;
}

void ViewBatchAction::startWrite(const std::shared_ptr<BatchReport>& report, const QImage& image,
                                 const QString& path, const char* format, int quality, const Item& item) {
    const QString fileName = displayName(*item.snapshot);
    const qsizetype position = item.position;
    report->addWrite(QtConcurrent::run(
        QThreadPool::globalInstance(), [report, image, path, format, quality, fileName, position] {
        // Through a temporary file: two exports never leave a half-written or mixed file.
            SafeSaveFile file(path);
            const bool saved =
                file.open(QIODevice::WriteOnly) && image.save(&file, format, quality) && file.commit();
            if (saved)
                return;
            qWarning().noquote() << "QImage::save() failed for:" << path;
            report->takeBackDone();
            const QString cause = file.errorString();
            report->addFailure(position, fileName, tr("could not write %1 (%2)").arg(path, cause));
        }));
}

ViewBatchAction::ViewFunction ViewBatchAction::depthJob(QSize size, const QString& folder) {
    return [size, folder](const Item& item, const std::shared_ptr<StatusController>& controller,
                          const std::shared_ptr<BatchHandOver>& handOver,
                          const std::shared_ptr<BatchReport>& batchReport) -> std::optional<QString> {
        const DepthProcessor::Outcome depth =
            waitFor(DepthPipelines::instance().runDepth(controller, item.snapshot, size),
                    DepthProcessor::Outcome(std::unexpected(tr("Depth estimation was cancelled"))));
        if (!depth)
            return depth.error();
        handOver->post(
            [view = item.view, thumbnail = depth->depthThumbBlob, preview = depth->depthPreviewBlob] {
                if (const std::shared_ptr<FileData> target = view.lock())
                    storeDepth(*target, thumbnail, preview);
            });
        if (!folder.isEmpty())
            startWrite(batchReport, depth->depth,
                       QDir(folder).filePath(QStringLiteral("depth-%1.png").arg(item.outputName)), "PNG", -1,
                       item);
        return std::nullopt;
    };
}

ViewBatchAction::ViewFunction ViewBatchAction::bokehJob(const FocusParameters& parameters, QSize size,
                                                        const QString& folder) {
    return [parameters, size,
            folder](const Item& item, const std::shared_ptr<StatusController>& controller,
                    const std::shared_ptr<BatchHandOver>& handOver,
                    const std::shared_ptr<BatchReport>& batchReport) -> std::optional<QString> {
        const BokehProcessor::Futures futures = DepthPipelines::instance().runBokeh(
            controller, parameters.point, parameters.blurAmount, item.snapshot, size);
        const BokehProcessor::Outcome cancelled(std::unexpected(tr("Refocusing was cancelled")));
        const BokehProcessor::Outcome depth = waitFor(futures.depthFuture, cancelled);
        if (depth)
            handOver->post([view = item.view, thumbnail = depth->thumbBlob, preview = depth->preview] {
                const std::shared_ptr<FileData> target = view.lock();
                if (target && !target->isDepthThumbnailGenerated())
                    storeDepth(*target, thumbnail, preview);
            });
        const BokehProcessor::Outcome refocused = waitFor(futures.bokehFuture, cancelled);
        if (!refocused)
            return refocused.error();
        handOver->post([view = item.view, thumbnail = refocused->thumbBlob, preview = refocused->preview] {
            if (const std::shared_ptr<FileData> target = view.lock())
                storeBokeh(*target, thumbnail, preview);
        });
        if (!folder.isEmpty())
            startWrite(batchReport, refocused->image,
                       QDir(folder).filePath(QStringLiteral("focus-%1.jpg").arg(item.outputName)), "JPEG", 90,
                       item);
        return std::nullopt;
    };
}

QList<ViewBatchAction::Item> ViewBatchAction::allViews(bool withOutputNames) const {
    QList<std::shared_ptr<FileData>> views;
    if (m_files)
        for (qsizetype i = 0; i < m_files->size(); ++i)
            if (const std::shared_ptr<FileData>& view = m_files->item(static_cast<int>(i)))
                views.append(view);
    QStringList names;
    for (const std::shared_ptr<FileData>& view : views)
        names.append(displayName(*view));
    const QStringList stems = withOutputNames ? ExportNames::stems(names) : QStringList();
    QList<Item> items;
    for (qsizetype i = 0; i < views.size(); ++i)
        items.append(itemFor(views[i], withOutputNames ? stems[i] : QString()));
    return items;
}

void ViewBatchAction::runBatch(QList<Item> items, ViewFunction function) {
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].position = i;
    QWidget* parentWidget = dialogParent();
    m_controller = std::make_shared<StatusController>();
    auto dialogController = std::make_shared<StatusController>();

    auto* waiting = new WaitingWidget(parentWidget);
    waiting->setStatusController(dialogController);
    auto* dialog = new SimpleDialog(waiting, parentWidget);
    dialog->setWindowTitle(title());
    dialog->setWindowIcon(QIcon::fromTheme(iconName()));
    connect(dialog, &SimpleDialog::cancelRequested, dialog, &QWidget::close);
    connect(waiting, &WaitingWidget::cancelRequested, dialog, &QWidget::close);
    const auto interrupt = [controller = m_controller] { controller->interrupt(); };
    connect(dialog, &SimpleDialog::cancelRequested, dialog, interrupt);
    connect(waiting, &WaitingWidget::cancelRequested, dialog, interrupt);

    const int count = static_cast<int>(items.size());
    auto batchReport = std::make_shared<BatchReport>(count);
    auto runner = ThreadUtils::impl::StaggeredRunner::create(m_controller);
    std::function<bool(const Item&, std::shared_ptr<StatusController>)> perView =
        [function = std::move(function), handOver = m_handOver,
         batchReport](const Item& item, std::shared_ptr<StatusController> controller) {
            const std::optional<QString> failure = function(item, controller, handOver, batchReport);
            if (!failure) {
                batchReport->addDone();
                return true;
            }
            // A view stopped by Cancel has not failed.
            if (!controller->isInterrupted())
                batchReport->addFailure(item.position, displayName(*item.snapshot), *failure);
            return false;
        };
    const QFuture<QList<bool>> future = runner->run(items, perView);

    auto* dialogWatcher = new QFutureWatcher<QList<bool>>();
    connect(dialogWatcher, &QFutureWatcherBase::started, dialog, &QWidget::show);
    connect(dialogWatcher, &QFutureWatcherBase::finished, dialog, &QWidget::close);
    connect(dialogWatcher, &QFutureWatcherBase::finished, dialogWatcher, &QObject::deleteLater);
    dialogWatcher->setFuture(future);

    report(*dialogController, 0, tr("Processed image 0 of %1...").arg(count));

    m_progressWatcher = new QFutureWatcher<QList<bool>>(this);
    QFutureWatcher<QList<bool>>* progressWatcher = m_progressWatcher;
    connect(progressWatcher, &QFutureWatcherBase::progressValueChanged, this,
            [dialogController, count](int done) {
                const int percent = count > 0 ? done * 100 / count : 0;
                report(*dialogController, percent, tr("Processed image %1 of %2...").arg(done).arg(count));
            });
    connect(progressWatcher, &QFutureWatcherBase::finished, this, [this, progressWatcher, batchReport] {
        progressWatcher->deleteLater();
        if (m_progressWatcher == progressWatcher)
            m_progressWatcher = nullptr;
        // The box comes once every file is written, out of the watcher's signal.
        QList<QFuture<void>> writes = batchReport->writes();
        QFuture<void> written = writes.isEmpty() ? QtFuture::makeReadyVoidFuture()
                                                 : QtFuture::whenAll(writes.begin(), writes.end())
                                                       .then(QtFuture::Launch::Sync, [](const auto&) {});
        RunningJobs::instance().add(written, {});
        written.then(this, [this, batchReport] {
            QTimer::singleShot(0, this, [this, batchReport] { showSummary(batchReport); });
        });
    });
    progressWatcher->setFuture(future);
    RunningJobs::instance().add(QFuture<void>(future), {m_controller});
}

void ViewBatchAction::showSummary(const std::shared_ptr<BatchReport>& batchReport) {
    const QString summary = batchReport->summary();
    if (summary.isEmpty())
        return;
    SimpleMessageBox::warning(dialogParent(), title(), summary, QMessageBox::Ok, QMessageBox::Ok);
}
