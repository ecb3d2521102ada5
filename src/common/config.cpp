#include "common/config.h"

Config::Config()
    : m_version(QStringLiteral(TESSALOOM_VERSION_TEXT)) {}

Config& Config::instance() {
    static Config config;
    return config;
}

void Config::setHomeDirectory(const QString& path) { instance().m_homeDirectory = path; }

QString Config::getHomeDirectory() { return instance().m_homeDirectory; }

void Config::setSettingsFile(const QString& path) { instance().m_settingsFile = path; }

QString Config::getSettingsFile() { return instance().m_settingsFile; }

Version Config::getVersion() { return instance().m_version; }
