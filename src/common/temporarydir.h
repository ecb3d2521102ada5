#pragma once

#include "common/errorreport.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SessionSettings;

// The run's own temporary folder, "tessaloom-tmp-" plus six characters under
// the root named by the setting "systemTmpDir". It is removed at exit; its
// path stays in "deleteDir" so that the next start removes it after a crash.
class TemporaryDir final {
    Q_DECLARE_TR_FUNCTIONS(TemporaryDir)

public:
    // Once per run, on the GUI thread, after the settings exist. An empty
    // report means success; otherwise it holds one message titled "Critical Error".
    static ErrorReport init(SessionSettings& settings);
    static std::unique_ptr<QTemporaryDir>& getInstance();
    // The run's folder (or the system temporary folder before init) joined
    // with the name; the folder itself is not created.
    static QString getPath(const QString& name);

    // Whether path names a folder that a former run of this program left
    // directly inside root: a real folder (not a link) named like ours.
    static bool isLeftoverOfRun(const QString& path, const QString& root);

    static bool initialized;
};
