#include "common/gui/fileutils.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString KEY = QStringLiteral("lastOpenDir");

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("shown"));
        remember(folder());
    }
    QString settingsFile() const { return m_root.filePath("settings.ini"); }
    QString folder() const { return m_root.filePath("shown"); }
    void remember(const QString& path) const { QSettings(settingsFile(), QSettings::IniFormat).setValue(KEY, path); }
    QString remembered() const { return QSettings(settingsFile(), QSettings::IniFormat).value(KEY).toString(); }
    void touch(const QString& name) const {
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(FileUtilsTest, SaveAddsTheExtensionOfTheFilterToABareName) {
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {"print", "print.png"},
        {"print.PNG", "print.PNG"},
        {"printpng", "printpng"},
    };
    for (const auto& c : cases) {
        ModalHelper modal;
        modal.typeFileName(c.typed);
        const QString path =
            FileUtils::getSaveFile(nullptr, "Save", settingsFile(), KEY, "Image (*.png)");
        EXPECT_EQ(path, QDir(folder()).filePath(c.expected)) << c.typed.toStdString();
    }
}
