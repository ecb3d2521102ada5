#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The message of a failed command-line parse, naming unknown options as typed.
// The parser splits a group of short options such as "-😀" into UTF-16 units,
// so a character outside the Basic Multilingual Plane would come back as two
// halves that no encoding can write.
class ParserError final {
public:
    static QString text(const QCommandLineParser& parser);
    // The names with each split surrogate pair joined into its character again.
    static QStringList wholeCharacters(const QStringList& names);
};
