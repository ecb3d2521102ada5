/*
 * Checks how typed numbers become the standard form with a decimal point, and that group
 * separators are refused because 1.000 typed in German could mean one or a thousand.
 */
#include "common/localeutils.h"

#include <gtest/gtest.h>

#include <optional>

TEST(LocaleUtilsCheckedTest, RefusesGroupSeparators) {
    struct Case {
        QLocale locale;
        QString typed;
        std::optional<QString> stored;
    };
    // Only separators are refused: abc and an empty text pass through unchanged.
    const std::vector<Case> cases = {
        {QLocale(QLocale::German, QLocale::Germany), "1.000", std::nullopt},
        {QLocale(QLocale::German, QLocale::Germany), "1.234,5", std::nullopt},
        {QLocale(QLocale::German, QLocale::Germany), "12,5", QString("12.5")},
        {QLocale(QLocale::German, QLocale::Germany), "abc", QString("abc")},
        {QLocale(QLocale::German, QLocale::Germany), "", QString("")},
        {QLocale::c(), "1,000", std::nullopt},
        {QLocale::c(), "2.5", QString("2.5")},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,000", std::nullopt},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1000.5", QString("1000.5")},
    };
    const QLocale previous;
    for (const Case& c : cases) {
        // The function takes no locale, so each case sets the process-wide default.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(LocaleUtils::toCheckedStandardNumber(c.typed), c.stored)
            << c.locale.name().toStdString() << " " << c.typed.toStdString();
    }
    // EXPECT lets the loop finish, so this restore is reached after a mismatch too.
    QLocale::setDefault(previous);
}
