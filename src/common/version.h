#pragma once

#include <QString>

// A version text split into its leading major.minor.patch parts; the parts
// stay text and are empty when the text does not start that way.
class Version final {
public:
    explicit Version(QString text);

    QString getMajorVersion() const { return m_major; }
    QString getMinorVersion() const { return m_minor; }
    QString getPatchVersion() const { return m_patch; }
    QString getFullVersion() const { return m_full; }
    // major.minor.patch, e.g. "3.1.1" for "3.1.1-2-g7c41e9b-dirty".
    QString getStandardVersion() const;

private:
    QString m_major;
    QString m_minor;
    QString m_patch;
    QString m_full;
};
