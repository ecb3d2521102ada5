/*
 * Checks which theme icon the provider picks for an icon type, a file or a folder, by comparing
 * the name the icon carries. The fixture writes a small icon theme into a temporary folder and
 * makes it current for the test, so the result does not depend on the themes installed on the
 * machine. Files and folders are created for real, because the choice depends on what stands at
 * the path.
 */
#include "common/gui/fileiconprovider.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A new name expected in the tests below must be added here too, or the probe theme has no picture
// for it.
const QStringList THEME_ICONS{"computer",      "user-desktop",    "edit-delete",
                              "folder-remote", "drive-harddisk",  "folder",
                              "document",      "image-x-generic", "application-icon"};

// An icon theme of its own that holds every name the provider asks for, made current for the test.
class FileIconProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Theme name and search paths belong to the whole process, so they are kept for TearDown.
        m_previousTheme = QIcon::themeName();
        m_previousPaths = QIcon::themeSearchPaths();
        const QDir theme(m_root.filePath("probe-icons"));
        ASSERT_TRUE(theme.mkpath("actions"));
        // Scalable with sizes from 8 to 512 lets the single picture of each name serve any size in
        // that range.
        write(theme.filePath("index.theme"), "[Icon Theme]\nName=probe-icons\nDirectories=actions\n\n"
                                             "[actions]\nSize=24\nType=Scalable\nMinSize=8\nMaxSize=512\n");
        for (const QString& name : THEME_ICONS)
            write(theme.filePath("actions/" + name + ".svg"),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><rect width='24' "
                  "height='24'/>"
                  "</svg>");
        // The search paths are replaced, not extended, to shut out the machine's own themes. This
        // comes after the files are written, so the theme is complete when Qt loads it.
        QIcon::setThemeSearchPaths({m_root.path()});
        QIcon::setThemeName("probe-icons");
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(m_previousPaths);
        QIcon::setThemeName(m_previousTheme);
    }
    // The file is flushed and closed when it goes out of scope, so it can be read as soon as this
    // returns.
    static void write(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString touch(const QString& name) const {
        const QString path = m_root.filePath(name);
        write(path, "x");
        return path;
    }

    QTemporaryDir m_root;
    QString m_previousTheme;
    QStringList m_previousPaths;
};

} // namespace

TEST_F(FileIconProviderTest, IconTypesTakeTheirThemeNames) {
    const struct {
        QAbstractFileIconProvider::IconType type;
        QString name;
    } cases[] = {
        {QAbstractFileIconProvider::Computer, "computer"},
        {QAbstractFileIconProvider::Desktop, "user-desktop"},
        {QAbstractFileIconProvider::Trashcan, "edit-delete"},
        {QAbstractFileIconProvider::Network, "folder-remote"},
        {QAbstractFileIconProvider::Drive, "drive-harddisk"},
        {QAbstractFileIconProvider::Folder, "folder"},
        {QAbstractFileIconProvider::File, "document"},
    };
    const FileIconProvider provider;
    for (const auto& c : cases) {
        const QIcon icon = provider.icon(c.type);
        EXPECT_FALSE(icon.isNull()) << c.name.toStdString();
        // An icon taken from the theme reports the name it was asked for by, so no pixels need
        // comparing.
        EXPECT_EQ(icon.name(), c.name);
    }
}

// The suffix is compared without regard to case, and a file with an unknown suffix or none gets
// the plain document icon.
TEST_F(FileIconProviderTest, FilesTakeTheirIconBySuffixAndFoldersTheFolderIcon) {
    const struct {
        QString file;
        QString name;
    } cases[] = {
        {"photo.TIFF", "image-x-generic"},
        {"a.jpeg", "image-x-generic"},
        {"b.jpg", "image-x-generic"},
        {"c.tif", "image-x-generic"},
        {"d.Png", "image-x-generic"},
        {"holiday.tessaloom", "application-icon"},
        {"holiday.TESSALOOM", "application-icon"},
        {"README", "document"},
        {"readme.txt", "document"},
        {"clip.webm", "document"},
        {"archive.tar.gz", "document"},
    };
    const FileIconProvider provider;
    for (const auto& c : cases)
        EXPECT_EQ(provider.icon(QFileInfo(touch(c.file))).name(), c.name) << c.file.toStdString();
    // A folder named like a picture must still get the folder icon: being a folder counts before
    // the suffix.
    ASSERT_TRUE(QDir(m_root.path()).mkpath("views.png"));
    EXPECT_EQ(provider.icon(QFileInfo(m_root.filePath("views.png"))).name(), "folder");
}

// The .png suffix alone must not earn the picture icon when nothing exists at the path. The test
// rules out the provider's own two file icons and leaves open what Qt's base class returns.
TEST_F(FileIconProviderTest, APathThatIsNeitherFileNorFolderGetsTheBaseIcon) {
    const FileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(m_root.filePath("missing.png")));
    EXPECT_NE(icon.name(), "image-x-generic");
    EXPECT_NE(icon.name(), "document");
}
