#pragma once

#include <QLocale>
#include <QString>

// Typed numbers are stored with a point; the user sees and types the default
// locale's decimal point. Plain character replacement: no parsing, group
// separators are left alone.
namespace LocaleUtils {

inline QString toLocaleNumber(QString text) { return text.replace(QChar('.'), QLocale().decimalPoint()); }

inline QString toStandardNumber(QString text) { return text.replace(QLocale().decimalPoint(), QStringLiteral(".")); }

} // namespace LocaleUtils
