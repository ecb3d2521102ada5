#include "dialogsfixture.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

TemporarySettings::TemporarySettings(bool withDefaults) {
    SessionSettings::init(m_dir.filePath("settings.ini"));
    if (!withDefaults)
        return;
    QSettings& settings = *SessionSettings::instance();
    for (const auto& [key, value] : SessionProperties::Options::startValues())
        settings.setValue(key, value);
    settings.setValue(SessionProperties::Files::SYSTEM_TMP_DIR, m_dir.path());
}

// The shared object must not outlive its folder: it would write the file back there.
TemporarySettings::~TemporarySettings() {
    SessionSettings::init(TestEnvironment::root() + "/idle-settings.ini");
}

void TemporarySettings::set(const QString& key, const QVariant& value) {
    // Written past the shared object's announcement, as a file edited by hand.
    static_cast<QSettings*>(SessionSettings::instance())->setValue(key, value);
}

QString TemporarySettings::fileName() const { return m_dir.filePath("settings.ini"); }

std::shared_ptr<ProjectData> videoProject(const QString& angleOfView, const QString& distance, int views,
                                          int sideImages) {
    auto project = std::make_shared<ProjectData>();
    SimulationData& simulation = *project->simulation();
    simulation.setAngleOfView(angleOfView);
    simulation.setInterlacingDistance(distance);
    ImageData& image = *project->print()->image();
    image.setSideImagesToBlend(sideImages);
    FilesData& files = *image.files();
    for (int i = 0; i < views; ++i) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(QString("/views/%1.png").arg(i));
        files.append(file);
    }
    return project;
}
