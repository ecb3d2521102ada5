/*
 * Splits a version text once, in the constructor, and keeps the parts as text.
 */
#include "common/version.h"

#include <QRegularExpression>

Version::Version(QString text)
    : m_full(std::move(text)) {
    // Each part may lack digits, but both dots are required: "3.1" does not match.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d*)\.(\d*)\.(\d*).*$)"));
    const QRegularExpressionMatch match = pattern.match(m_full);
    if (!match.hasMatch())
        return;
    m_major = match.captured(1);
    m_minor = match.captured(2);
    m_patch = match.captured(3);
}

// Without a match the parts are empty and this gives "..".
QString Version::getStandardVersion() const { return m_major + "." + m_minor + "." + m_patch; }
