#include "tessaloom/tessaloomcommand.h"

#include "tessaloom/commandutils.h"
#include "tessaloom/startuptheme.h"
#include "tessaloom/tessaloomapplication.h"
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
#include <QCommandLineParser>
#include <QFileInfo>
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

struct Options {
    QCommandLineOption displayLog{QStringLiteral("display-log"), QObject::tr("Display log on console")};
    QCommandLineOption locale{QStringLiteral("locale"),
                              QObject::tr("Set default locale e.g. \"it_IT\", \"en_US\"."),
                              QObject::tr("locale")};
    QCommandLineOption command{QStringLiteral("cmd"),
                               QObject::tr("Execute an offline command: available option is \"interlace\". "
                                           "Use \"--cmd interlace --help\" for more info.")};
};

// Exits the process for --help, --version and options it does not know.
void parseCommandLine(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(QStringLiteral("Tessaloom command line"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"), QObject::tr("Project file to open."), QString());
    parser.addOptions({options.displayLog, options.locale, options.command});
    parser.process(*QCoreApplication::instance());
}

void setDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setVersion(4, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// The project named on the command line, absolute, so that it means the same
// file to a running instance started elsewhere.
QString projectPath(const QCommandLineParser& parser) {
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.first().isEmpty())
        return {};
    return QFileInfo(positional.first()).absoluteFilePath();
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
        return criticalExit(QObject::tr("Critical Error"), QObject::tr("Cannot create application user directory!"));
    SessionSettings::init(Config::getSettingsFile());
    if (!CommandUtils::defaultPropertiesSetup())
        return criticalExit(QObject::tr("Critical Error"), QObject::tr("Cannot set default application properties!"));

    QCommandLineParser parser;
    const Options options;
    parseCommandLine(parser, options);
    setDefaultSurfaceFormat();
    const QString project = projectPath(parser);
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

    if (!parser.isSet(options.displayLog))
        LogManager::init(Config::getHomeDirectory() + QStringLiteral("/log.txt"));
    qInfo() << "Log initialized";
    setDefaultLocale(parser.value(options.locale));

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
    qInfo().noquote() << "Root tmp directory: " +
                             SessionSettings::instance()->value(SessionProperties::Files::SYSTEM_TMP_DIR).toString();

    auto window = std::make_unique<TessaloomWindow>(project);
    window->showMaximized();
    QObject::connect(&guard, &RunGuard::messageReceived, &guard, [&window](const QByteArray& message) {
        qDebug().noquote() << "Loading project file" << QString::fromUtf8(message);
        window->raise();
        window->activateWindow();
        window->loadFile(QString::fromUtf8(message));
    }, Qt::DirectConnection);
    QObject::connect(&termination, &TerminationSignals::received, window.get(),
                     [&window] { window->closeAnsweringYes(); });

    const int result = TessaloomApplication::exec();
    window.reset();
    return result;
}
