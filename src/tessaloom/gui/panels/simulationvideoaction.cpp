#include "tessaloom/gui/panels/simulationvideoaction.h"

#include "tessaloom/actions/backgroundjob.h"
#include "tessaloom/actions/simulationsceneparameters.h"
#include "tessaloom/actions/simulationvideofiles.h"
#include "tessaloom/actions/simulationvideoworker.h"
#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"
#include "tessaloom/gui/dialogs/simulationvideowidget.h"
#include "tessaloom/gui/dialogs/validationreport.h"
#include "tessaloom/gui/dialogs/videoutils.h"

#include "render/cameracontroller.h"
#include "render/simulationmediator.h"
#include "video/videoencoder.h"

#include "data/fieldchecks.h"
#include "data/projectdata.h"
#include "data/simulationdatavalidator.h"

#include "common/config.h"
#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/fileutils.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/statuscontroller.h"
#include "common/temporarydir.h"

#include <QFileInfo>
#include <QIcon>

#include <algorithm>

namespace {
QVariant setting(const QString& key, const QVariant& fallback) {
    SessionSettings* settings = SessionSettings::instance();
    return settings ? settings->value(key, fallback) : fallback;
}
} // namespace

SimulationVideoAction::SimulationVideoAction(QWidget* parent)
    : QAction(parent)
    , m_mediator(std::make_shared<SimulationMediator>())
    , m_renderFactory(&FileImageOfflineRender::create) {
    setText(tr("Video..."));
    setStatusTip(tr("Generate a video of the simulation"));
    setIcon(QIcon::fromTheme(QStringLiteral("video")));
    connect(this, &QAction::triggered, this, &SimulationVideoAction::execute);
}

QWidget* SimulationVideoAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

void SimulationVideoAction::setSimulationMediator(std::shared_ptr<SimulationMediator> mediator) {
    m_mediator = std::move(mediator);
}

void SimulationVideoAction::execute() {
    if (!m_project || !validate())
        return;
    const std::optional<VideoParams> params = displayDataInputDialog();
    if (!params)
        return;
    const QString path = displayFileSelectionDialog(params->frames());
    if (!path.isEmpty())
        createVideo(path, *params);
}

bool SimulationVideoAction::validate() {
    SimulationDataValidator validator(m_project);
    validator.validate();
    return ValidationReport::show(parentWidget(), tr("Error"), validator.getErrors());
}

std::optional<VideoParams> SimulationVideoAction::displayDataInputDialog() {
    const auto model = std::make_shared<SimulationVideoViewModel>(m_project);
    auto* content = new SimulationVideoWidget();
    content->setRenderingTypeEnabled(m_project->print()->lensOrientation() == LensOrientationData::VERTICAL);
    content->setModel(model);
    content->adjustSize();
    auto* dialog = new SimpleDialog(content, parentWidget());
    dialog->setWindowTitle(tr("Simulation video"));
    dialog->setWindowIcon(QIcon::fromTheme(QStringLiteral("video")));
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return model->videoParams();
}

QString SimulationVideoAction::displayFileSelectionDialog(int frames) {
    const VideoFormat format = m_project->simulation()->simulationVideo()->format();
    for (;;) {
        const QString chosen = FileUtils::getSaveFile(
            parentWidget(), tr("Generate video"), Config::getSettingsFile(),
            SessionProperties::Files::LAST_OPEN_DIR, SimulationVideoFiles::filter(format),
            SimulationVideoFiles::defaultFileName(format));
        if (chosen.isEmpty())
            return {};
        const QString path = SimulationVideoFiles::outputPath(chosen, format);
        // The save dialog asked about the chosen file only; the job may write others.
        QStringList unconfirmed =
            SimulationVideoFiles::existingFiles(path, format, static_cast<unsigned int>(std::max(frames, 0)));
        unconfirmed.removeAll(QFileInfo(chosen).absoluteFilePath());
        if (unconfirmed.isEmpty() || confirmReplacing(unconfirmed))
            return path;
    }
}

bool SimulationVideoAction::confirmReplacing(const QStringList& files) {
    const QString text = tr("The file \"%1\" already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(files.first()).fileName());
    return SimpleMessageBox::question(parentWidget(), tr("Confirm Save"), text,
                                      QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No) == QMessageBox::Yes;
}

void SimulationVideoAction::createVideo(const QString& path, const VideoParams& params) {
    auto primary = std::make_shared<StatusController>();
    auto secondary = std::make_shared<StatusController>();
    auto* waiting = new AdvancedWaitingWidget();
    waiting->setPrimaryStatusController(primary);
    waiting->setSecondaryStatusController(secondary);

    const SimulationSceneParameters scene = SimulationSceneParameters::fromProject(*m_project);
    const auto samples = static_cast<unsigned short>(
        std::min(setting(SessionProperties::Options::OFFLINE_SAMPLES, 20).toUInt(), 65535u));
    std::unique_ptr<OfflineRender> render = m_renderFactory(scene.createFactory(), samples);
    // Only the axis: pan and zoom stay as the new scene sets them.
    render->cameraController()->rotate(0.0f, scene.rotationAxis());

    const SimulationVideoData& video = *m_project->simulation()->simulationVideo();
    const std::uint16_t width = video.resolution().getWidth();
    const std::uint16_t height = video.resolution().getHeight();
    const double distance = FieldChecks::toNumberOrZero(m_project->simulation()->interlacingDistance());
    const double eyeAngle = VideoUtils::eyesAngle(VideoUtils::STANDARD_EYES_DISTANCE, distance);
    std::unique_ptr<VideoEncoder> encoder = SimulationVideoFiles::createEncoder(
        video.format(), path, width, height, video.isBackAndForthEnabled(),
        TemporaryDir::getPath(QStringLiteral("encoder")));
    const bool autoLoad = setting(SessionProperties::Options::AUTO_LOAD_VIDEO, true).toBool();

    auto* worker = new SimulationVideoWorker(std::move(render), std::move(encoder), params.startAngle(),
                                             params.angleIncrement(),
                                             static_cast<unsigned int>(std::max(params.frames(), 0)),
                                             eyeAngle, width, height, video.renderingType(), autoLoad, path);
    worker->setPrimaryStatusController(primary);
    worker->setSecondaryStatusController(secondary);
    worker->setDenoiserEnabled(setting(SessionProperties::Options::DENOISER_ENABLED, true).toBool());
    connect(worker, &SimulationVideoWorker::videoLoaded, this, &SimulationVideoAction::videoLoaded);

    BackgroundJob::start({.context = this,
                          .parent = parentWidget(),
                          .title = tr("Generating video"),
                          .iconName = QStringLiteral("video"),
                          .controller = primary,
                          .hub = m_mediator,
                          .stages = {secondary},
                          .waitingWidget = waiting},
                         worker, [worker] { worker->onStarted(); });
}
