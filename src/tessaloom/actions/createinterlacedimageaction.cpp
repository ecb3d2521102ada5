#include "tessaloom/actions/createinterlacedimageaction.h"

#include "tessaloom/actions/runningjobs.h"

#include "common/config.h"
#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/fileutils.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/statuscontroller.h"
#include "data/fieldchecks.h"
#include "data/interlacingvalidator.h"
#include "data/layoututils.h"
#include "data/projectdata.h"
#include "interlacer/interlacerworker.h"
#include "interlacer/interlacerworkerpayload.h"

#include <QFutureWatcher>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

namespace {

bool setting(const QString& key) {
    const SessionSettings* settings = SessionSettings::instance();
    return settings && settings->value(key).toBool();
}

// The progress dialog's content and how it is cancelled: one bar for a single
// copy (the secondary controller), two bars for several.
QWidget* waitingWidget(int copies, const std::shared_ptr<StatusController>& primary,
                       const std::shared_ptr<StatusController>& secondary, QWidget* parent,
                       std::function<void()>& cancel) {
    if (copies <= 1) {
        auto* widget = new WaitingWidget(parent);
        widget->setStatusController(secondary);
        cancel = [widget] { widget->onCancelButtonPressed(); };
        return widget;
    }
    auto* widget = new AdvancedWaitingWidget(parent);
    widget->setPrimaryStatusController(primary);
    widget->setSecondaryStatusController(secondary);
    cancel = [widget] { widget->onCancelButtonPressed(); };
    return widget;
}

} // namespace

CreateInterlacedImageAction::CreateInterlacedImageAction(QWidget* parent)
    : QAction(parent) {
    setText(tr("Interlace..."));
    setStatusTip(tr("Interlace"));
    setIcon(QIcon::fromTheme(QStringLiteral("cogs")));
    connect(this, &QAction::triggered, this, &CreateInterlacedImageAction::execute);
}

void CreateInterlacedImageAction::setModel(const std::shared_ptr<ProjectData>& project) {
    m_project = project;
}

QWidget* CreateInterlacedImageAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

bool CreateInterlacedImageAction::validate() {
    InterlacingValidator validator(m_project);
    validator.validate();
    const QList<QString> messages = validator.getErrors().messages;
    if (messages.isEmpty())
        return true;
    QString text;
    for (const QString& message : messages)
        text += message + QLatin1Char('\n');
    SimpleMessageBox::critical(parentWidget(), tr("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

InterlacerWorkerPayload CreateInterlacedImageAction::createPayload(const ProjectData& project,
                                                                   const QString& outputFile,
                                                                   bool keepHeight) {
    const PrintData& print = *project.print();
    const ImageData& image = *print.image();
    const PageLayout layout = LayoutUtils::convert(print);
    const auto number = [](const QString& text) { return FieldChecks::toNumberOrZero(text); };

    InterlacerWorkerPayload::Data data;
    for (const auto& file : *image.files())
        if (file->isEnabled())
            data.inputFiles.append(file->filePath());
    data.outputFile = outputFile;
    data.cellSize = 1.0 / number(print.opticalPitch());
    if (print.cols() > 1)
        data.lensSize = 1.0 / number(print.mechanicalPitch());
    data.horizontalResolution = number(print.horizontalResolution());
    data.verticalResolution = number(print.verticalResolution());
    data.totalWidth = layout.getTotalWidth();
    data.totalHeight = layout.getTotalHeight();
    // The print says how the lenses lie, the engine how it reads the picture: the two run the other way
    // round.
    data.lensOrientation = print.lensOrientation() == LensOrientationData::VERTICAL ? 0 : 1;
    data.rows = static_cast<std::uint8_t>(print.rows());
    data.cols = static_cast<std::uint8_t>(print.cols());
    data.stretchEnabled = !keepHeight;
    data.requestedMarginWidth = layout.getMarginWidth();
    data.requestedMarginHeight = layout.getMarginHeight();
    data.transitionWeight = number(image.transitionCurveWeight());
    data.transitionType = image.transitionCurveType() == TransitionType::SMOOTH ? 0 : 1;
    data.autoBlendEnabled = image.autoBlend();
    data.sideImagesToBlend = static_cast<std::uint16_t>(image.sideImagesToBlend());
    return InterlacerWorkerPayload(std::move(data));
}

void CreateInterlacedImageAction::execute() {
    if (!m_project || !validate())
        return;
    QWidget* parent = parentWidget();
    const QString outputFile =
        FileUtils::getSaveFile(parent, tr("Save"), Config::getSettingsFile(),
                               SessionProperties::Files::LAST_OPEN_DIR, tr("Image (*.png)"));
    if (outputFile.isEmpty())
        return;
    const bool keepHeight = setting(SessionProperties::Options::INTERLACER_TO_KEEP_HEIGHT);
    const bool autoLoad = setting(SessionProperties::Options::AUTO_LOAD_INTERLACED_IMAGE);

    auto primary = std::make_shared<StatusController>();
    auto secondary = std::make_shared<StatusController>();
    std::function<void()> cancel;
    const PrintData& print = *m_project->print();
    QWidget* waiting = waitingWidget(print.rows() * print.cols(), primary, secondary, parent, cancel);
    QPointer<SimpleDialog> dialog = new SimpleDialog(waiting, parent);
    dialog->setWindowTitle(tr("Interlacing"));
    dialog->setWindowIcon(QIcon::fromTheme(QStringLiteral("cogs")));
    connect(dialog, &SimpleDialog::cancelRequested, waiting, cancel);

    auto* worker = new InterlacerWorker(createPayload(*m_project, outputFile, keepHeight));
    worker->setPrimaryStatusController(primary);
    worker->setSecondaryStatusController(secondary);

    // The result belongs to the project of this run; a project opened meanwhile is left alone.
    const std::weak_ptr<ProjectData> runProject = m_project;
    connect(worker, &InterlacerWorker::imageSaved, this, [this, runProject, autoLoad](const QString& path) {
        const std::shared_ptr<ProjectData> project = runProject.lock();
        if (autoLoad && project && project == m_project)
            project->simulation()->setInputImageFileName(path);
    });
    // The reason is shown once the progress dialog has gone.
    auto failure = std::make_shared<QString>();
    connect(worker, &InterlacerWorker::error, this, [failure](const QString& reason) { *failure = reason; });

    auto* watcher = new QFutureWatcher<void>();
    connect(watcher, &QFutureWatcher<void>::started, dialog, &QWidget::show);
    connect(watcher, &QFutureWatcher<void>::finished, dialog, &QWidget::close);
    connect(watcher, &QFutureWatcher<void>::finished, worker, &QObject::deleteLater);
    connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, failure] {
        if (failure->isEmpty())
            return;
        // Out of the watcher's signal, which is deleting it.
        QTimer::singleShot(0, this, [this, failure] {
            SimpleMessageBox::critical(parentWidget(), tr("Error"), *failure, QMessageBox::Ok,
                                       QMessageBox::Ok);
        });
    });
    const QFuture<void> future =
        QtConcurrent::run(QThreadPool::globalInstance(), &InterlacerWorker::start, worker);
    RunningJobs::instance().add(future, {primary, secondary});
    watcher->setFuture(future);
    emit actionExecuted();
}
