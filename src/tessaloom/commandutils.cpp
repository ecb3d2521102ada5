#include "tessaloom/commandutils.h"

#include "common/config.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/lengthunitdata.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <utility>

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
    namespace Options = SessionProperties::Options;
    const std::pair<QString, QVariant> defaults[] = {
        {Options::ONLINE_SAMPLES, 40},
        {Options::OFFLINE_SAMPLES, 20},
        {Options::DEPTH_TOOL_MAX_PARALLAX, 5},
        {Options::BOKEH_QUALITY, 5},
        {Options::THEME, QStringLiteral("Light")},
        {Options::INTERLACER_TO_KEEP_HEIGHT, false},
        {Options::DENOISER_ENABLED, true},
        {Options::AUTO_LOAD_INTERLACED_IMAGE, true},
        {Options::AUTO_LOAD_VIDEO, true},
        {Options::FRAMES_PER_DEGREE, 2},
        {Options::LENGTH_UNIT, LengthUnitData::INCH.name()},
    };
    SessionSettings* settings = SessionSettings::instance();
    for (const auto& [key, value] : defaults) {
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
