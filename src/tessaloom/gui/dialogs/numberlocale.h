#pragma once

#include <QLocale>

// The locale in which typed numbers are checked and read.
namespace NumberLocale {

// The default locale, refusing group separators: a typed "1.000" is no number
// in German rather than one thousand or one.
inline QLocale strict() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace NumberLocale
