#include "tessaloom/commandutils.h"

#include "common/config.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/lengthunitdata.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

TEST(CommandUtilsTest, HomeDirSetupCreatesAndRecordsTheDataFolder) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(CommandUtils::homeDirSetup());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(Config::getHomeDirectory(), QDir(folder).absolutePath());
    EXPECT_EQ(Config::getSettingsFile(), QDir(folder).absolutePath() + "/settings.ini");
    EXPECT_FALSE(QFile::exists(Config::getSettingsFile()));
    EXPECT_TRUE(CommandUtils::homeDirSetup()) << "an existing folder is used as it is";
}

TEST(CommandUtilsTest, DefaultPropertiesFillOnlyMissingKeys) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\ntheme=Dark\nlength-unit=\n");
    }
    SessionSettings::init(file);
    QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
    ASSERT_TRUE(CommandUtils::defaultPropertiesSetup());
    EXPECT_EQ(spy.count(), 9);
    SessionSettings::instance()->sync();

    QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value("theme").toString(), "Dark");
    EXPECT_EQ(stored.value("length-unit").toString(), "");
    EXPECT_EQ(stored.value("onlineSamples").toInt(), 40);
    EXPECT_EQ(stored.value("offlineSamples").toInt(), 20);
    EXPECT_EQ(stored.value("depthToolMaxParallax").toInt(), 5);
    EXPECT_EQ(stored.value("bokehQuality").toInt(), 5);
    EXPECT_EQ(stored.value("interlacerToKeepHeight").toString(), "false");
    EXPECT_EQ(stored.value("denoiserEnabled").toString(), "true");
    EXPECT_EQ(stored.value("autoLoadInterlacedImage").toString(), "true");
    EXPECT_EQ(stored.value("autoLoadVideo").toString(), "true");
    EXPECT_EQ(stored.value("framesPerDegree").toInt(), 2);
    EXPECT_EQ(stored.allKeys().size(), 11);

    spy.clear();
    CommandUtils::defaultPropertiesSetup();
    EXPECT_EQ(spy.count(), 0) << "a complete file is left alone";
}

TEST(CommandUtilsTest, EmptyFileGetsEveryStartValue) {
    QTemporaryDir dir;
    SessionSettings::init(dir.filePath("settings.ini"));
    CommandUtils::defaultPropertiesSetup();
    EXPECT_EQ(SessionSettings::instance()->value(SessionProperties::Options::THEME).toString(), "Light");
    EXPECT_EQ(SessionSettings::instance()->value(SessionProperties::Options::LENGTH_UNIT).toString(), "inch");
    EXPECT_EQ(LengthUnitData::INCH.name(), "inch");
    EXPECT_EQ(SessionSettings::instance()->allKeys().size(), 11);
}

TEST(CommandUtilsTest, ProgressBarShapes) {
    const struct {
        int percent;
        std::string bar;
        std::string number;
    } cases[] = {
        {0, ">" + std::string(49, ' '), "  0"},
        {37, std::string(18, '=') + ">" + std::string(31, ' '), " 37"},
        {100, std::string(50, '='), "100"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        CommandUtils::printProgress(c.percent);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r[" + c.bar + "] " + c.number + "%     ")
            << c.percent;
    }
}
