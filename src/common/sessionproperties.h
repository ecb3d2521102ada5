#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Key names of the settings file. The namespaces only group the names: every
// key lies at the top level of the file.
namespace SessionProperties {

namespace Files {
inline const QString RECENT_FILES_PROPERTY = QStringLiteral("recentFiles");
inline const QString LAST_OPEN_DIR = QStringLiteral("lastOpenDir");
inline const QString LAST_EXPORT_DIR = QStringLiteral("lastExportDir");
inline const QString SYSTEM_TMP_DIR = QStringLiteral("systemTmpDir");
inline const QString DELETE_DIR = QStringLiteral("deleteDir");
} // namespace Files

namespace Options {
inline const QString ONLINE_SAMPLES = QStringLiteral("onlineSamples");
inline const QString OFFLINE_SAMPLES = QStringLiteral("offlineSamples");
inline const QString DEPTH_TOOL_MAX_PARALLAX = QStringLiteral("depthToolMaxParallax");
inline const QString BOKEH_QUALITY = QStringLiteral("bokehQuality");
inline const QString THEME = QStringLiteral("theme");
inline const QString INTERLACER_TO_KEEP_HEIGHT = QStringLiteral("interlacerToKeepHeight");
inline const QString DENOISER_ENABLED = QStringLiteral("denoiserEnabled");
inline const QString AUTO_LOAD_INTERLACED_IMAGE = QStringLiteral("autoLoadInterlacedImage");
inline const QString AUTO_LOAD_VIDEO = QStringLiteral("autoLoadVideo");
inline const QString FRAMES_PER_DEGREE = QStringLiteral("framesPerDegree");
inline const QString LENGTH_UNIT = QStringLiteral("length-unit");

// The value each option starts with, in the order the start-up writes the
// missing ones; the variant's type is the type the option is stored as.
inline QList<QPair<QString, QVariant>> startValues() {
    return {
        {ONLINE_SAMPLES, 40},
        {OFFLINE_SAMPLES, 20},
        {DEPTH_TOOL_MAX_PARALLAX, 5},
        {BOKEH_QUALITY, 5},
        {THEME, QStringLiteral("Light")},
        {INTERLACER_TO_KEEP_HEIGHT, false},
        {DENOISER_ENABLED, true},
        {AUTO_LOAD_INTERLACED_IMAGE, true},
        {AUTO_LOAD_VIDEO, true},
        {FRAMES_PER_DEGREE, 2},
        {LENGTH_UNIT, QStringLiteral("inch")},
    };
}
} // namespace Options

} // namespace SessionProperties
