#include "tessaloom/gui/panels/screenshotaction.h"

#include "tessaloom/actions/backgroundjob.h"
#include "tessaloom/actions/screenshotworker.h"
#include "tessaloom/actions/simulationsceneparameters.h"
#include "tessaloom/gui/dialogs/screenshotwidget.h"
#include "tessaloom/gui/dialogs/validationreport.h"

#include "render/cameracontroller.h"
#include "render/simulationmediator.h"

#include "data/projectdata.h"
#include "data/simulationdatavalidator.h"

#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/statuscontroller.h"

#include <QIcon>

#include <algorithm>

namespace {
QVariant setting(const QString& key, const QVariant& fallback) {
    SessionSettings* settings = SessionSettings::instance();
    return settings ? settings->value(key, fallback) : fallback;
}

unsigned short toSize(const QString& text) {
    return static_cast<unsigned short>(std::clamp(text.toInt(), 0, 65535));
}
} // namespace

ScreenshotAction::ScreenshotAction(QWidget* parent)
    : QAction(parent)
    , m_mediator(std::make_shared<SimulationMediator>())
    , m_renderFactory(&FileImageOfflineRender::create) {
    setText(tr("Screenshot"));
    setStatusTip(tr("Generate a screenshot of the simulation"));
    setIcon(QIcon::fromTheme(QStringLiteral("screenshot")));
    connect(this, &QAction::triggered, this, &ScreenshotAction::execute);
}

QWidget* ScreenshotAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

void ScreenshotAction::setSimulationMediator(std::shared_ptr<SimulationMediator> mediator) {
    m_mediator = std::move(mediator);
}

void ScreenshotAction::execute() {
    if (!m_project || !validate() || !displayDataInputDialog())
        return;
    const QString path = displayFileSelectionDialog();
    if (!path.isEmpty())
        createScreenshot(path);
}

bool ScreenshotAction::validate() {
    SimulationDataValidator validator(m_project);
    validator.validate();
    return ValidationReport::show(parentWidget(), tr("Error"), validator.getErrors());
}

bool ScreenshotAction::displayDataInputDialog() {
    auto* content = new ScreenshotWidget();
    content->setRenderingTypeEnabled(m_project->print()->lensOrientation() == LensOrientationData::VERTICAL);
    content->setModel(m_project->simulation()->screenshot());
    content->adjustSize();
    auto* dialog = new SimpleDialog(content, parentWidget());
    dialog->setWindowTitle(tr("Simulation screenshot"));
    dialog->setWindowIcon(QIcon::fromTheme(QStringLiteral("screenshot")));
    return dialog->exec() == QDialog::Accepted;
}

QString ScreenshotAction::displayFileSelectionDialog() {
    return FileUtils::getSaveFile(parentWidget(), tr("Generate screenshot"), Config::getSettingsFile(),
                                  SessionProperties::Files::LAST_OPEN_DIR,
                                  tr("JPEG (*.jpg);;PNG (*.png);;TIFF files (*.tif)"));
}

void ScreenshotAction::createScreenshot(const QString& path) {
    auto controller = std::make_shared<StatusController>();

    const ScreenshotData& screenshot = *m_project->simulation()->screenshot();
    const unsigned short width = toSize(screenshot.size().width());
    const unsigned short height = toSize(screenshot.size().height());

    const SimulationSceneParameters scene = SimulationSceneParameters::fromProject(*m_project);
    const auto samples = static_cast<unsigned short>(
        std::min(setting(SessionProperties::Options::OFFLINE_SAMPLES, 20).toUInt(), 65535u));
    std::unique_ptr<OfflineRender> render = m_renderFactory(scene.createFactory(), samples);
    // The live pose at this moment; later moves of the live view do not reach the job.
    if (m_camera) {
        CameraController& offline = *render->cameraController();
        offline.zoomTo(m_camera->zoom());
        offline.rotate(m_camera->rotation(), m_camera->rotationAxis());
        offline.panTo(m_camera->panX(), m_camera->panY());
    }

    auto* worker = new ScreenshotWorker(std::move(render), path, width, height, screenshot.renderingType());
    worker->setStatusController(controller);
    worker->setDenoiserEnabled(setting(SessionProperties::Options::DENOISER_ENABLED, true).toBool());

    BackgroundJob::start({.context = this,
                          .parent = parentWidget(),
                          .title = tr("Generating screenshot"),
                          .iconName = QStringLiteral("screenshot"),
                          .controller = controller,
                          .hub = m_mediator},
                         worker, [worker] { worker->onStarted(); });
}
