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

// The number in fixed notation with at most that many decimals, without group
// separators and trailing zeros: 2.54, 254, 1234.5 or 1234,5.
inline QString toFixedNumber(double value, int decimals, const QLocale& locale) {
    QString text = locale.toString(value, 'f', decimals);
    const QString group = locale.groupSeparator();
    if (!group.isEmpty())
        text.remove(group, Qt::CaseSensitive);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace LocaleUtils
