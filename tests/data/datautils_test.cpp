#include "qtprinters.h"

#include "data/datautils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(DataUtilsTest, StoresPathsBesideANestedProjectFolderRelative) {
    const QString folder = "/home/ann/prints/tiger";
    const std::vector<std::pair<QString, QString>> cases = {
        {"/home/ann/prints/tiger/views/1.png", "views/1.png"},
        {"/home/ann/prints/views/1.png", "../views/1.png"},
        {"/home/ann/prints/tigers/1.png", "../tigers/1.png"},
        {"/home/ann/prints/1.png", "../1.png"},
        {"/home/ann/photos/1.png", "/home/ann/photos/1.png"},
        {"/home/ann/printsmore/1.png", "/home/ann/printsmore/1.png"},
        {"/home/ann/prints/tiger/./a/../1.png", "./a/../1.png"},
        {"/home/ann/prints/link/../1.png", "../link/../1.png"},
    };
    for (const auto& [path, stored] : cases)
        EXPECT_EQ(DataUtils::toRelativeFilePath(path, folder), stored) << path.toStdString();
}

TEST(DataUtilsTest, StoresPathsUnderTheProjectFolderRelative) {
    const QString folder = "/work";
    const std::vector<std::pair<QString, QString>> cases = {
        {"/work/views/1.png", "views/1.png"},
        {"/work/1.png", "1.png"},
        {"/pics/1.png", "/pics/1.png"},
        {"/work2/1.png", "../work2/1.png"},
        {"/Work/1.png", "/Work/1.png"},
        {"/1.png", "/1.png"},
        {"", ""},
        {"/work/a & b/<1>.png", "a & b/<1>.png"},
        {"/work/./a/../1.png", "./a/../1.png"},
        {"/work/../work2/1.png", "../work2/1.png"},
        {"/work//1.png", "1.png"},
    };
    for (const auto& [path, stored] : cases)
        EXPECT_EQ(DataUtils::toRelativeFilePath(path, folder), stored) << path.toStdString();
}

// Relative texts are joined without normalising; absolute ones are kept.
TEST(DataUtilsTest, ReadsStoredPathsAgainstTheProjectFolder) {
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"views/1.png", "/moved", "/moved/views/1.png"},
        {"../work2/1.png", "/work", "/work/../work2/1.png"},
        {"/pics/1.png", "/work", "/pics/1.png"},
        {"", "/work", ""},
        {"1.png", "/", "/1.png"},
    };
    for (const auto& [stored, folder, path] : cases)
        EXPECT_EQ(DataUtils::toAbsoluteFilePath(stored, folder), path) << stored.toStdString();
}

TEST(DataUtilsTest, ProjectFolderIsAbsolute) {
    EXPECT_EQ(DataUtils::projectFolder(QFile("/work/p.tessaloom")), "/work");
    EXPECT_EQ(DataUtils::projectFolder(QFile("/p.tessaloom")), "/");
    EXPECT_EQ(DataUtils::projectFolder(QFile("sub/p.tessaloom")), QDir::current().absoluteFilePath("sub"));
}
