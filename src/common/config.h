#pragma once

#include "common/version.h"

#include <QString>

// Where the user folder and the settings file are, and the program's version.
// The start-up sets the two paths once, before other threads exist; afterwards
// the getters may be called from any thread.
class Config final {
public:
    static void setHomeDirectory(const QString& path);
    static QString getHomeDirectory();
    static void setSettingsFile(const QString& path);
    static QString getSettingsFile();
    static Version getVersion();

    static Config& instance();

private:
    Config();

    Version m_version;
    QString m_homeDirectory;
    QString m_settingsFile;
};
