#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Typed numbers are stored with a point; the user sees and types the default
// locale's decimal point. Plain character replacement: no parsing, group
// separators are left alone.
namespace LocaleUtils {

inline QString toLocaleNumber(QString text) { return text.replace(QChar('.'), QLocale().decimalPoint()); }

inline QString toStandardNumber(QString text) {
    return text.replace(QLocale().decimalPoint(), QStringLiteral("."));
}

// As toStandardNumber, but refuses text that holds the default locale's group
// separator: in a locale that groups with "." (German), one thousand typed as
// 1.000 would otherwise be stored as 1.
inline std::optional<QString> toCheckedStandardNumber(const QString& text) {
    const QString group = QLocale().groupSeparator();
    if (!group.isEmpty() && group != QLocale().decimalPoint() && text.contains(group))
        return std::nullopt;
    return toStandardNumber(text);
}

} // namespace LocaleUtils
