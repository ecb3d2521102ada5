#include "qtprinters.h"

#include "data/dataserializer.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/projectdata.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray golden() {
    return readAll(QStringLiteral(QT_TESTCASE_SOURCEDIR "/golden/defaultproject.tessaloom"));
}

std::unique_ptr<ProjectData> load(const QString& path) {
    QFile file(path);
    return DataSerializer::loadProject(file);
}

bool save(const ProjectData& project, const QString& path) {
    QFile file(path);
    return DataSerializer::saveProject(project, file);
}

} // namespace

// UTF-8 without declaration, one space per level, empty values as start and
// end tags, a self-closing empty "files", LF after every line.
TEST(DataSerializerTest, DefaultProjectMatchesGoldenFileAndRoundTrips) {
    ASSERT_FALSE(golden().isEmpty());
    QTemporaryDir dir;
    ProjectData project;
    project.setCreationDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 500)));
    const QString first = dir.filePath("first.tessaloom");
    ASSERT_TRUE(save(project, first));
    EXPECT_EQ(readAll(first), golden());

    const auto loaded = load(first);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fileName(), first);
    EXPECT_TRUE(loaded->saved());
    EXPECT_EQ(loaded->creationDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QString second = dir.filePath("second.tessaloom");
    ASSERT_TRUE(save(*loaded, second));
    EXPECT_EQ(readAll(second), golden());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(DataSerializerTest, CreationTimeForms) {
    const std::vector<std::pair<QDateTime, QString>> cases = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::UTC), "2024-03-05T14:07:09Z"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::fromSecondsAheadOfUtc(5400)),
         "2024-03-05T14:07:09+01:30"},
        {QDateTime(), ""},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("p.tessaloom");
    for (const auto& [created, text] : cases) {
        ProjectData project;
        project.setCreationDateTime(created);
        ASSERT_TRUE(save(project, path));
        EXPECT_TRUE(readAll(path).startsWith("<project created=\"" + text.toUtf8() + "\">\n"));
        EXPECT_EQ(load(path)->creationDateTime(), created);
    }
    // A fraction written by hand reads as the whole second the next save keeps.
    writeAll(path, "<project created=\"2024-03-05T14:07:09.750+05:30\"/>");
    EXPECT_EQ(load(path)->creationDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::fromSecondsAheadOfUtc(19800)));
    const auto fresh = DataSerializer::createDefaultProject();
    EXPECT_TRUE(fresh->saved());
    EXPECT_TRUE(fresh->fileName().isEmpty());
    EXPECT_LE(qAbs(fresh->creationDateTime().secsTo(QDateTime::currentDateTime())), 60);
}

TEST(DataSerializerTest, UnreadableFilesGiveNoProject) {
    QTemporaryDir dir;
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", ""},
        {"truncated", golden().left(golden().size() / 2)},
        {"root in other case", "<Project created=\"\"></Project>\n"},
        {"other root", "<projects><project/></projects>\n"},
        {"not xml", "project = 1\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString(name) + ".tessaloom");
        writeAll(path, bytes);
        EXPECT_EQ(load(path), nullptr);
    }
    EXPECT_EQ(load(dir.filePath("missing.tessaloom")), nullptr);
}

// A loaded project is saved; its parts relay save requests and its print
// keeps the lens-orientation link, like a new project.
TEST(DataSerializerTest, LoadedProjectBehavesLikeANewOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.tessaloom");
    writeAll(path, "<project><print><lensOrientation>VERTICAL</lensOrientation></print>"
                   "<simulation><screenshot><renderingType>COLOR_ANAGLYPH</renderingType></screenshot>"
                   "</simulation></project>");
    const auto project = load(path);
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->saved());
    EXPECT_FALSE(project->creationDateTime().isValid());
    QSignalSpy saves(project.get(), &ProjectData::saveRequest);
    project->print()->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(project->simulation()->screenshot()->renderingType(), ImageRenderingType::SINGLE_IMAGE);
    EXPECT_EQ(saves.count(), 2);
    EXPECT_FALSE(project->saved());
}

// Saving goes through a temporary file: when it fails, the previous file is
// left exactly as it was and the failure is reported.
TEST(DataSerializerTest, FailedSaveKeepsThePreviousFile) {
    QTemporaryDir dir;
    ProjectData project;
    project.print()->setWidth("13");

    const QString missingFolder = dir.filePath("gone/p.tessaloom");
    EXPECT_FALSE(save(project, missingFolder));
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString folderInTheWay = dir.filePath("folder.tessaloom");
    ASSERT_TRUE(QDir().mkdir(folderInTheWay));
    writeAll(folderInTheWay + "/keep.txt", "kept");
    EXPECT_FALSE(save(project, folderInTheWay));
    EXPECT_EQ(readAll(folderInTheWay + "/keep.txt"), "kept");

    // A file system nobody may create files in, root included.
    const QByteArray version = readAll("/proc/version");
    EXPECT_FALSE(save(project, "/proc/version"));
    EXPECT_EQ(readAll("/proc/version"), version);

    const QString readOnlyFolder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(readOnlyFolder));
    const QString previous = readOnlyFolder + "/p.tessaloom";
    writeAll(previous, golden());
    QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        EXPECT_FALSE(save(project, previous));
        EXPECT_EQ(readAll(previous), golden());
    }
    QFile::setPermissions(readOnlyFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(readOnlyFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"p.tessaloom"});

    ASSERT_TRUE(save(project, previous));
    EXPECT_EQ(load(previous)->print()->width(), "13");
}

// Whatever a view's path or a typed text holds reads back as it was written;
// a character XML cannot carry makes the save fail instead of leaving a file
// that no longer opens.
TEST(DataSerializerTest, ValuesReadBackOrTheSaveFails) {
    struct Case {
        const char* name;
        QString text;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"markup", "/pics/a & <b> \"c\".png", true},
        {"line ends and tab", "/pics/a\r\nb\tc.png", true},
        {"beyond the basic plane", QString("/pics/") + QChar(0xd83d) + QChar(0xde00) + ".png", true},
        {"control character", QString("/pics/a") + QChar(0x01) + ".png", false},
        {"escape character", QString("/pics/a") + QChar(0x1b) + ".png", false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("p.tessaloom");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, golden());
        ProjectData project;
        auto view = std::make_shared<FileData>();
        view->setFilePath(c.text);
        project.print()->image()->files()->append(view);
        project.print()->setWidth(c.text);
        EXPECT_EQ(save(project, path), c.saved);
        const auto loaded = load(path);
        ASSERT_TRUE(loaded);
        if (c.saved) {
            ASSERT_EQ(loaded->print()->image()->files()->size(), 1);
            EXPECT_EQ(loaded->print()->image()->files()->item(0)->filePath(), c.text);
            EXPECT_EQ(loaded->print()->width(), c.text);
        } else {
            EXPECT_EQ(readAll(path), golden());
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.tessaloom"});
}

// A project folder moved with its views, its interlaced image and a sibling
// folder finds every file in the new place.
TEST(DataSerializerTest, MovedProjectFindsItsFiles) {
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("before/work/views") && root.mkpath("before/work2"));
    const QStringList files = {"work/views/1.png", "work/out.png", "work2/2.png"};
    for (const QString& file : files)
        writeAll(root.filePath("before/" + file), "x");

    ProjectData project;
    for (const QString& view : {files[0], files[2]}) {
        auto record = std::make_shared<FileData>();
        record->setFilePath(root.filePath("before/" + view));
        project.print()->image()->files()->append(record);
    }
    project.simulation()->setInputImageFileName(root.filePath("before/" + files[1]));
    ASSERT_TRUE(save(project, root.filePath("before/work/p.tessaloom")));
    ASSERT_TRUE(root.rename("before", "after"));

    const auto moved = load(root.filePath("after/work/p.tessaloom"));
    ASSERT_TRUE(moved);
    const FilesData& views = *moved->print()->image()->files();
    ASSERT_EQ(views.size(), 2);
    for (const QString& path :
         {views.item(0)->filePath(), views.item(1)->filePath(), moved->simulation()->inputImageFileName()}) {
        EXPECT_TRUE(path.startsWith(root.filePath("after/"))) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(views.item(1)->fileName(), "2.png");
}
