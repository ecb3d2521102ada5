#include "tessaloom/tessaloomoptions.h"

#include "tessaloom/parsererror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>

#include <cstdio>
#include <cstdlib>

TessaloomOptions::TessaloomOptions()
    : m_displayLog(QStringLiteral("display-log"), QObject::tr("Display log on console"))
    , m_locale(QStringLiteral("locale"), QObject::tr("Set default locale e.g. \"it_IT\", \"en_US\"."),
               QObject::tr("locale"))
    , m_command(QStringLiteral("cmd"),
                QObject::tr("Execute an offline command: available option is \"interlace\". "
                            "Use \"--cmd interlace --help\" for more info.")) {
    m_parser.setApplicationDescription(QStringLiteral("Tessaloom command line"));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addPositionalArgument(QStringLiteral("project"), QObject::tr("Project file to open."),
                                   QString());
    m_parser.addOptions({m_displayLog, m_locale, m_command});
}

void TessaloomOptions::process(const QCoreApplication& application) {
    // The parser's own report would name a character outside the Basic
    // Multilingual Plane by its two halves.
    if (!m_parser.parse(QCoreApplication::arguments())) {
        const QString line = QCoreApplication::applicationName() + ": " + ParserError::text(m_parser) + '\n';
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::exit(EXIT_FAILURE);
    }
    m_parser.process(application); // --help and --version
}

bool TessaloomOptions::asksForHelpOrVersion(const QStringList& arguments) {
    if (!m_parser.parse(arguments))
        return false;
    return m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all")) ||
           m_parser.isSet(QStringLiteral("version"));
}

QString TessaloomOptions::projectPath() const {
    const QStringList positional = m_parser.positionalArguments();
    if (positional.isEmpty() || positional.first().isEmpty())
        return {};
    return QFileInfo(positional.first()).absoluteFilePath();
}
