#include "tessaloom/gui/window/pitchtestaction.h"

#include "tessaloom/actions/backgroundjob.h"
#include "tessaloom/gui/window/dialogrunner.h"
#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/sessionproperties.h"
#include "render/simulationmediator.h"

#include <QIcon>
#include <QWidget>

PitchTestAction::PitchTestAction(QWidget* parent, const QString& iconName, const QString& dialogTitle)
    : QAction(parent)
    , m_iconName(iconName)
    , m_dialogTitle(dialogTitle)
    , m_hub(std::make_shared<SimulationMediator>()) {
    setIcon(QIcon::fromTheme(iconName));
    connect(this, &QAction::triggered, this, &PitchTestAction::execute);
}

QWidget* PitchTestAction::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

void PitchTestAction::execute() {
    if (!hasModel() || !collectData())
        return;
    const QString outputFile = selectOutputFile();
    if (!outputFile.isEmpty())
        createPitchTest(outputFile);
}

bool PitchTestAction::runDialog(QWidget* content) {
    return DialogRunner::run(*this, content, m_dialogTitle, m_iconName);
}

QString PitchTestAction::selectOutputFile() {
    return FileUtils::getSaveFile(parentWidget(), tr("Select pitch test file name"),
                                  Config::getSettingsFile(), SessionProperties::Files::LAST_OPEN_DIR,
                                  tr("Image (*.png)"));
}

void PitchTestAction::startJob(QObject* worker, std::function<void()> run,
                               const std::shared_ptr<StatusController>& controller) {
    BackgroundJob::start({.context = this,
                          .parent = parentWidget(),
                          .title = tr("Generating pitch test"),
                          .iconName = m_iconName,
                          .controller = controller,
                          .hub = m_hub},
                         worker, std::move(run));
}
