#pragma once

#include <QLocale>
#include <QString>

// The settings and locale a dialog test runs in: the shared settings object
// (made once, in the isolated user folder), the length unit written through it
// and the default locale. The destructor puts back the locale of before.
class DialogSettings final {
public:
    explicit DialogSettings(const QString& unit = "inch", const QString& locale = "en_US");
    ~DialogSettings();
    DialogSettings(const DialogSettings&) = delete;
    DialogSettings& operator=(const DialogSettings&) = delete;

    // Written like the options dialog does: listeners follow at once.
    static void setUnit(const QString& unit);

private:
    QLocale m_previousLocale;
};
