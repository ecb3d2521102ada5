#pragma once

#include "common/runguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

// One user of the real windowed program: a HOME, XDG folders and TMPDIR of its
// own, so that parallel runs' single-instance guards never meet.
class WindowedUser {
public:
    WindowedUser() {
        for (const char* name : {"home", "data", "config", "cache", "runtime", "tmp"})
            QDir().mkpath(m_root.filePath(name));
        QFile::setPermissions(m_root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_root.filePath("home"));
        env.insert("XDG_DATA_HOME", m_root.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_root.filePath("config"));
        env.insert("XDG_CACHE_HOME", m_root.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", m_root.filePath("runtime"));
        env.insert("TMPDIR", m_root.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    void start(QProcess& process, const QStringList& arguments, const QString& workingDirectory = {}) const {
        process.setProcessEnvironment(environment());
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        process.start(TESSALOOM_EXECUTABLE, arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    QString dataFolder() const { return m_root.filePath("data/Marrowfield/Tessaloom"); }
    QString logText() const { return readText(dataFolder() + "/log.txt"); }
    QString settingsFile() const { return dataFolder() + "/settings.ini"; }
    QString path(const QString& name) const { return m_root.filePath(name); }

    static QString readText(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_root;
};

// Waits for what a test needs of the running program. The bound is one that a
// machine running two sanitizer suites at once still meets; a wait that holds
// ends at once.
constexpr int ProgramEventBound = 180000;

inline bool waitFor(const std::function<bool()>& condition, int milliseconds = ProgramEventBound) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Ends the program and frees the single-instance block it leaves behind, as a
// later start of the same user would; otherwise a new user folder whose files
// reuse the freed inode numbers could meet the stale block.
inline void stop(QProcess& process, const WindowedUser& user) {
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    const QByteArray tmp = qgetenv("TMPDIR"), runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", user.path("tmp").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", user.path("runtime").toLocal8Bit());
    {
        RunGuard freesTheStaleBlock(QStringLiteral("tessaloom-guard"));
    }
    qputenv("TMPDIR", tmp);
    qputenv("XDG_RUNTIME_DIR", runtime);
}
