#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

// The view fixtures the build writes (tests/viewdecoder/fixtures/make.py):
// one file per case with the class the decoder must give it.
struct ViewFixture {
    QString name;
    QString path;
    QString kind; // read, damaged, foreign, layout, budget, oriented
    QString detail;
};

inline void PrintTo(const ViewFixture& fixture, std::ostream* os) { *os << fixture.name.toStdString(); }

inline QString viewFixtureFolder() { return QStringLiteral(TESSALOOM_VIEW_FIXTURES); }

// Every fixture of the class, or every one when kind is empty.
inline std::vector<ViewFixture> viewFixtures(const QString& kind = QString()) {
    std::vector<ViewFixture> fixtures;
    QFile manifest(viewFixtureFolder() + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return fixtures;
    while (!manifest.atEnd()) {
        const QStringList fields = QString::fromUtf8(manifest.readLine()).chopped(1).split('\t');
        if (fields.size() < 3 || (!kind.isEmpty() && fields[1] != kind))
            continue;
        fixtures.push_back({fields[0], viewFixtureFolder() + "/" + fields[0], fields[1], fields[2]});
    }
    return fixtures;
}

// The size a detail starts with, "WIDTHxHEIGHT"; empty when it starts otherwise.
inline QSize viewFixtureSize(const QString& detail) {
    const QRegularExpressionMatch match = QRegularExpression("^(\\d+)x(\\d+)").match(detail);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// A name gtest accepts for a fixture's case.
inline std::string viewFixtureCaseName(const ViewFixture& fixture) {
    std::string name = fixture.name.toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
