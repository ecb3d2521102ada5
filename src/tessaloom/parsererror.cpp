#include "tessaloom/parsererror.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
bool isLoneHalf(const QString& name, bool high) {
    return name.size() == 1 && (high ? name.front().isHighSurrogate() : name.front().isLowSurrogate());
}

// The parser's own sentences, so that their translations still apply.
QString unknownOptionsText(const QStringList& names) {
    if (names.size() == 1)
        return QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.").arg(names.front());
    return QCoreApplication::translate("QCommandLineParser", "Unknown options: %1.").arg(names.join(", "));
}
} // namespace

QStringList ParserError::wholeCharacters(const QStringList& names) {
    QStringList whole;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i + 1 < names.size() && isLoneHalf(names[i], true) && isLoneHalf(names[i + 1], false)) {
            whole << names[i] + names[i + 1];
            ++i;
        } else {
            whole << names[i];
        }
    }
    return whole;
}

QString ParserError::text(const QCommandLineParser& parser) {
    const QString error = parser.errorText();
    const QStringList unknown = parser.unknownOptionNames();
    // Any other failure is reported before the unknown options.
    if (unknown.isEmpty() || error != unknownOptionsText(unknown))
        return error;
    return unknownOptionsText(wholeCharacters(unknown));
}
