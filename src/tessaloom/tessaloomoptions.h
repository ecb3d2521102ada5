#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

class QCoreApplication;

// The windowed program's command line. The entry reads it too, to answer
// --help and --version where no window can be shown.
class TessaloomOptions final {
public:
    TessaloomOptions();

    // Parses the application's arguments; exits the process for --help,
    // --version and options it does not know.
    void process(const QCoreApplication& application);
    // Whether the arguments ask only for the help or version text; unknown
    // options count as no.
    bool asksForHelpOrVersion(const QStringList& arguments);

    bool displayLog() const { return m_parser.isSet(m_displayLog); }
    QString locale() const { return m_parser.value(m_locale); }
    // The project named on the command line, absolute, so that it means the
    // same file to a running instance started elsewhere.
    QString projectPath() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_displayLog;
    QCommandLineOption m_locale;
    QCommandLineOption m_command;
};
