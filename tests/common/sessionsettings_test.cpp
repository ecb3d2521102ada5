/*
 * Checks the shared settings object, the way writes are announced and stored, and the key names
 * with their start values. One test replaces the shared instance through init and watches the old
 * one go. Another writes through a local SessionSettings and reads the same INI file back with a
 * plain QSettings. The last compares the constants with literals spelled out here, so a renamed
 * key or altered start value fails a test instead of slipping through.
 */
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Options = SessionProperties::Options;
namespace Files = SessionProperties::Files;

TEST(SessionSettingsTest, InitReplacesTheSharedInstance) {
    // Nothing else in this executable calls init, so the instance starts empty; what this test's
    // first run found, as a repeated run finds the instance the first one made.
    static SessionSettings* const atFirstRun = SessionSettings::instance();
    EXPECT_EQ(atFirstRun, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    SessionSettings::init(file);
    // QPointer turns null when its object is destroyed, so the test can see the old instance go
    // without touching freed memory.
    QPointer<SessionSettings> first = SessionSettings::instance();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->fileName(), file);
    EXPECT_EQ(first->format(), QSettings::IniFormat);
    int heardByFirst = 0;
    // No receiver object is given, so this connection lasts as long as the sender. The count
    // staying at 0 shows that the later write went to the new instance alone.
    QObject::connect(first, &SessionSettings::valueChanged, [&heardByFirst] { ++heardByFirst; });

    SessionSettings::init(file);
    EXPECT_TRUE(first.isNull());
    SessionSettings::instance()->setValue(Options::THEME, "Dark");
    EXPECT_EQ(heardByFirst, 0);
    EXPECT_EQ(SessionSettings::instance()->value(Options::THEME).toString(), "Dark");
}

TEST(SessionSettingsTest, EveryWriteIsAnnouncedAndStoredAtTopLevel) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    SessionSettings settings(file);
    QSignalSpy spy(&settings, &SessionSettings::valueChanged);
    const struct {
        QString key;
        QVariant value;
    } writes[] = {
        {Options::LENGTH_UNIT, QStringLiteral("cm")},
        {Options::LENGTH_UNIT, QStringLiteral("cm")}, // unchanged, still announced
        {Options::ONLINE_SAMPLES, 64},
        {Options::DENOISER_ENABLED, false},
        {Files::RECENT_FILES_PROPERTY, QStringList{"/a.tessaloom", "/b.tessaloom"}},
        {Files::SYSTEM_TMP_DIR, QStringLiteral("/var/tmp")},
    };
    for (const auto& w : writes)
        settings.setValue(w.key, w.value);
    // Stops the test on a mismatch, because the loop below indexes writes by the spy's count and
    // would run past the array if there were extra signals.
    ASSERT_EQ(spy.count(), std::size(writes));
    for (qsizetype i = 0; i < spy.count(); ++i) {
        EXPECT_EQ(spy.at(i).at(0).toString(), writes[i].key);
        EXPECT_EQ(spy.at(i).at(1), writes[i].value);
    }
    settings.sync();

    // A short-lived object on the same file sees every key at the top level.
    QSettings reader(file, QSettings::IniFormat);
    // QSettings treats a slash in a key as a group separator, so an empty group list means that
    // none of the stored keys carries a prefix.
    EXPECT_TRUE(reader.childGroups().isEmpty());
    EXPECT_EQ(reader.value("length-unit").toString(), "cm");
    // The INI format keeps such values as text, so they are converted on reading.
    EXPECT_EQ(reader.value("onlineSamples").toInt(), 64);
    EXPECT_FALSE(reader.value("denoiserEnabled").toBool());
    EXPECT_EQ(reader.value("recentFiles").toStringList(), (QStringList{"/a.tessaloom", "/b.tessaloom"}));
    EXPECT_EQ(reader.value("systemTmpDir").toString(), "/var/tmp");
}

TEST(SessionPropertiesTest, KeyNamesAndStartValues) {
    const struct {
        QString constant;
        const char* key;
    } files[] = {
        {Files::RECENT_FILES_PROPERTY, "recentFiles"},
        {Files::LAST_OPEN_DIR, "lastOpenDir"},
        {Files::LAST_EXPORT_DIR, "lastExportDir"},
        {Files::SYSTEM_TMP_DIR, "systemTmpDir"},
        {Files::DELETE_DIR, "deleteDir"},
    };
    for (const auto& f : files)
        EXPECT_EQ(f.constant, f.key);

    const struct {
        QString constant;
        const char* key;
        QVariant start;
    } options[] = {
        {Options::ONLINE_SAMPLES, "onlineSamples", 40},
        {Options::OFFLINE_SAMPLES, "offlineSamples", 20},
        {Options::DEPTH_TOOL_MAX_PARALLAX, "depthToolMaxParallax", 5},
        {Options::BOKEH_QUALITY, "bokehQuality", 5},
        {Options::THEME, "theme", QStringLiteral("Light")},
        {Options::INTERLACER_TO_KEEP_HEIGHT, "interlacerToKeepHeight", false},
        {Options::DENOISER_ENABLED, "denoiserEnabled", true},
        {Options::AUTO_LOAD_INTERLACED_IMAGE, "autoLoadInterlacedImage", true},
        {Options::AUTO_LOAD_VIDEO, "autoLoadVideo", true},
        {Options::FRAMES_PER_DEGREE, "framesPerDegree", 2},
        {Options::LENGTH_UNIT, "length-unit", QStringLiteral("inch")},
    };
    const auto starts = Options::startValues();
    ASSERT_EQ(starts.size(), std::size(options));
    // Walking both lists by index pins the order of the start values as well as their content.
    for (qsizetype i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(options[i].constant, options[i].key);
        EXPECT_EQ(starts[i].first, options[i].key);
        // The type is compared on its own because QVariant equality converts between numeric
        // types: an int 5 equals a double 5.0.
        EXPECT_EQ(starts[i].second.metaType(), options[i].start.metaType()) << options[i].key;
        EXPECT_EQ(starts[i].second, options[i].start) << options[i].key;
    }
}
