/*
 * Checks how a version text is split into parts, which paths and version Config holds, and in
 * which order the resource finder searches its folders. Config keeps its values for the whole
 * process, so its test reads them before setting them and empties them again at the end. The
 * finder test puts real files on disk through ResourcePlaces, which also moves the process to a
 * temporary working folder and back.
 */
#include "common/config.h"
#include "common/resourcefinder.h"
#include "common/version.h"

#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

TEST(VersionTest, SplitsLeadingNumericParts) {
    const struct {
        const char* text;
        const char* major;
        const char* minor;
        const char* patch;
        const char* standard;
    } cases[] = {
        {"3.1.1-2-g7c41e9b-dirty", "3", "1", "1", "3.1.1"},
        {"10.20.30", "10", "20", "30", "10.20.30"},
        {"1.2.3.4", "1", "2", "3", "1.2.3"},
        {"..", "", "", "", ".."},
        {"v1.2.3", "", "", "", ".."},
        {"3.1", "", "", "", ".."},
        {"", "", "", "", ".."},
    };
    for (const auto& c : cases) {
        const Version version(QString::fromUtf8(c.text));
        EXPECT_EQ(version.getMajorVersion(), c.major) << c.text;
        EXPECT_EQ(version.getMinorVersion(), c.minor) << c.text;
        EXPECT_EQ(version.getPatchVersion(), c.patch) << c.text;
        EXPECT_EQ(version.getFullVersion(), c.text);
        EXPECT_EQ(version.getStandardVersion(), c.standard) << c.text;
    }
}

TEST(ConfigTest, PathsAreEmptyUntilSetAndVersionIsTheBuilds) {
    EXPECT_TRUE(Config::getSettingsFile().isEmpty());
    EXPECT_TRUE(Config::getHomeDirectory().isEmpty());
    EXPECT_EQ(Config::getVersion().getFullVersion(), "3.1.1-2-g7c41e9b-dirty");
    EXPECT_EQ(Config::getVersion().getStandardVersion(), "3.1.1");

    // The user folder is Qt's application data location, which tests keep
    // inside their own temporary home.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With an empty root the prefix checked next would be a bare "/", which any absolute Unix path
    // has.
    ASSERT_FALSE(TestEnvironment::root().isEmpty());
    EXPECT_TRUE(home.startsWith(TestEnvironment::root() + "/")) << home.toStdString();
    Config::setHomeDirectory(home);
    Config::setSettingsFile(home + "/settings.ini");
    EXPECT_EQ(Config::getHomeDirectory(), home);
    EXPECT_EQ(Config::getSettingsFile(), home + "/settings.ini");
    // As the executable started: a repeated run starts from there again.
    Config::setHomeDirectory({});
    Config::setSettingsFile({});
}

namespace {
// Creates files at some of the seven places the finder looks and removes them again.
class ResourcePlaces {
public:
    // The random name keeps files already in the program's folders from being found by chance.
    ResourcePlaces()
        : m_name("probe-" + QUuid::createUuid().toString(QUuid::Id128) + ".onnx") {
        const QString programDir = QCoreApplication::applicationDirPath();
        const QString upDir = QDir::cleanPath(programDir + "/../../..");
        const QString work = m_sandbox.filePath("work");
        m_places = {programDir,       programDir + "/models",      upDir, upDir + "/models", work,
                    work + "/models", m_sandbox.filePath("models")};
        // The folder has to exist before it can become the current one.
        QDir().mkpath(work);
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(work);
    }
    // Files go before folders because rmdir removes empty folders only. The working folder is left
    // before the sandbox member, destroyed after this body, deletes its tree.
    ~ResourcePlaces() {
        for (const QString& file : m_created)
            QFile::remove(file);
        for (const QString& dir : m_createdDirs)
            QDir().rmdir(dir);
        QDir::setCurrent(m_previousDir);
    }
    QString name() const { return m_name; }
    QString place(int index) const { return m_places[index] + "/" + m_name; }
    // Notes a folder for removal only if it was missing, so a models folder that already stood
    // beside the program stays.
    void create(int index) {
        if (!QDir(m_places[index]).exists()) {
            QDir().mkpath(m_places[index]);
            m_createdDirs.append(m_places[index]);
        }
        QFile file(place(index));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << place(index).toStdString();
        m_created.append(place(index));
    }

private:
    QTemporaryDir m_sandbox;
    QString m_name;
    QStringList m_places;
    QStringList m_created;
    QStringList m_createdDirs;
    QString m_previousDir;
};
} // namespace

TEST(ResourceFinderTest, FirstExistingPlaceWins) {
    // Places: 0 program folder, 1 its models, 2 three levels up, 3 its models,
    // 4 working folder, 5 its models, 6 models beside the working folder.
    const struct {
        std::vector<int> existing;
        int expected; // -1: not found
    } cases[] = {
        {{0, 1}, 0}, {{1}, 1},    {{1, 2}, 1}, {{2, 3}, 2}, {{3, 4}, 3},
        {{4, 5}, 4}, {{5, 6}, 5}, {{6}, 6},    {{}, -1},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so the files of the case before are gone.
        ResourcePlaces places;
        for (int index : c.existing)
            places.create(index);
        const QString found = common::ResourceFinder::find(places.name());
        if (c.expected < 0) {
            EXPECT_TRUE(found.isEmpty());
            // Stricter than the line above: an empty QString need not be null.
            EXPECT_TRUE(found.isNull());
        } else {
            EXPECT_EQ(found, QDir::cleanPath(places.place(c.expected))) << c.expected;
            EXPECT_TRUE(QDir::isAbsolutePath(found));
            EXPECT_FALSE(found.contains(".."));
        }
    }
}
