#include "tessaloom/commandutils.h"

#include "common/config.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

bool CommandUtils::homeDirSetup() {
    QDir home(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!home.exists() && !home.mkpath("."))
        return false;
    const QString path = home.absolutePath();
    Config::setHomeDirectory(path);
    Config::setSettingsFile(path + "/settings.ini");
    return true;
}

bool CommandUtils::defaultPropertiesSetup() {
    SessionSettings* settings = SessionSettings::instance();
    for (const auto& [key, value] : SessionProperties::Options::startValues()) {
        if (settings->value(key).isNull())
            settings->setValue(key, value);
    }
    return true;
}

void CommandUtils::printProgress(int percent) {
    char bar[51];
    const int head = percent / 2;
    for (int p = 0; p < 50; ++p)
        bar[p] = p < head ? '=' : (p == head ? '>' : ' ');
    bar[50] = '\0';
    std::printf("\r[%s] %3d%%     ", bar, percent);
    std::fflush(stdout);
}
