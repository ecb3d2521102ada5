#pragma once

#include "common/config.h"
#include "common/sessionsettings.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A settings file of the test's own, as the start-up would make, and a folder for project files.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        Config::setHomeDirectory(m_folder.path());
        Config::setSettingsFile(m_folder.filePath("settings.ini"));
        SessionSettings::init(Config::getSettingsFile());
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder{QDir::tempPath() + "/tessaloom-window-XXXXXX"};
};
