#include "tessaloom/windowed/tessaloomcommand.h"

#include "tessaloom/commandutils.h"
#include "tessaloom/tessaloomoptions.h"
#include "tessaloom/windowed/startuptheme.h"
#include "tessaloom/windowed/tessaloomapplication.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "common/config.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/themeutils.h"
#include "common/logmanager.h"
#include "common/runguard.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/status.h"
#include "common/temporarydir.h"
#include "common/terminationsignals.h"
#include "data/filedata.h"
#include "interlacer/imagelibrary.h"

#include <QApplication>
#include <QLocale>
#include <QSurfaceFormat>
#include <QVector>

#include <memory>

namespace {
void registerMetaTypes() {
    qRegisterMetaType<Status>("Status");
    qRegisterMetaType<QVector<QVector<int>>>("QVector<QVector<int>>");
    qRegisterMetaType<std::shared_ptr<FileData>>("std::shared_ptr<FileData>");
}

int criticalExit(const QString& title, const QString& text) {
    SimpleMessageBox::critical(nullptr, title, text, QMessageBox::Ok, QMessageBox::Ok);
    return 1;
}

void setDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setVersion(4, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

void setDefaultLocale(const QString& name) {
    QLocale locale = name.isEmpty() ? QLocale::system() : QLocale(name);
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale::setDefault(locale);
    qInfo().noquote() << "System locale: " + QLocale::system().name();
    qInfo().noquote() << "Default locale: " + locale.name();
}

// A box or dialog waiting for an answer gives way to the closing.
void closeModalWindows() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (modal->isVisible())
            return;
    }
}

void applyStoredTheme() {
    const QString setting = SessionSettings::instance()->value(SessionProperties::Options::THEME).toString();
    if (const std::optional<Theme> theme = StartupTheme::fromSetting(setting))
        ThemeUtils::setTheme(*theme);
}
} // namespace

int TessaloomCommand::execute(int argc, char** argv) {
    registerMetaTypes();
    int count = argc;
    TessaloomApplication application(count, argv);

    if (!CommandUtils::homeDirSetup())
        return criticalExit(QObject::tr("Critical Error"),
                            QObject::tr("Cannot create application user directory!"));
    SessionSettings::init(Config::getSettingsFile());
    if (!CommandUtils::defaultPropertiesSetup())
        return criticalExit(QObject::tr("Critical Error"),
                            QObject::tr("Cannot set default application properties!"));

    TessaloomOptions options;
    options.process(application);
    setDefaultSurfaceFormat();
    const QString project = options.projectPath();
    if (!project.isEmpty())
        qInfo().noquote() << "Loading project file: " + project;

    // The guard decides before the log opens, so a second start never
    // recreates the running instance's log file.
    RunGuard guard(QStringLiteral("tessaloom-guard"));
    if (!guard.getErrorString().isEmpty())
        return criticalExit(QObject::tr("Critical Error"), guard.getErrorString());
    if (guard.isSecondary()) {
        if (!project.isEmpty())
            guard.sendMessage(project.toUtf8());
        return 1;
    }

    if (!options.displayLog())
        LogManager::init(Config::getHomeDirectory() + QStringLiteral("/log.txt"));
    qInfo() << "Log initialized";
    setDefaultLocale(options.locale());

    ImageLibrary::initialize();
    // From here on a logout or Ctrl+C ends the program as a closing does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &termination, [](int signalNumber) {
        qInfo().noquote() << "Closing on signal" << signalNumber;
        closeModalWindows();
    });
    applyStoredTheme();
    const ErrorReport report = TemporaryDir::init(*SessionSettings::instance());
    if (!report.isEmpty())
        return criticalExit(report.title, report.messages.first());
    qInfo().noquote()
        << "Root tmp directory: " +
               SessionSettings::instance()->value(SessionProperties::Files::SYSTEM_TMP_DIR).toString();

    auto window = std::make_unique<TessaloomWindow>(project);
    window->showMaximized();
    QObject::connect(
        &guard, &RunGuard::messageReceived, &guard,
        [&window](const QByteArray& message) {
            qDebug().noquote() << "Loading project file" << QString::fromUtf8(message);
            window->raise();
            window->activateWindow();
            window->loadFile(QString::fromUtf8(message));
        },
        Qt::DirectConnection);
    QObject::connect(&termination, &TerminationSignals::received, window.get(),
                     [&window] { window->closeAnsweringYes(); });

    const int result = TessaloomApplication::exec();
    window.reset();
    return result;
}
