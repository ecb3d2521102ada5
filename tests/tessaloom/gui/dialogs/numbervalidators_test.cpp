#include "tessaloom/gui/dialogs/doublevalidator.h"
#include "tessaloom/gui/dialogs/intvalidator.h"

#include "tessaloom/gui/dialogs/dialogsettings.h"

#include <QDoubleValidator>
#include <QIntValidator>

#include <gtest/gtest.h>

namespace {

QValidator::State verdict(const QValidator& validator, QString text) {
    int pos = 0;
    return validator.validate(text, pos);
}

} // namespace

TEST(NumberValidatorsTest, EmptyIsAcceptableAndTheRestIsQtsVerdict) {
    DialogSettings settings;
    const DoubleValidator doubles(0, 9999, 5, nullptr);
    const IntValidator ints(1, 10, nullptr);
    EXPECT_EQ(verdict(doubles, ""), QValidator::Acceptable);
    EXPECT_EQ(verdict(ints, ""), QValidator::Acceptable);

    QDoubleValidator qtDoubles(0, 9999, 5);
    qtDoubles.setNotation(QDoubleValidator::StandardNotation);
    const QIntValidator qtInts(1, 10);
    for (const char* text : {"12", "5", "-1", "0", "10000", "3.5", "abc", "1e3", "9999.00001", "2.123456"}) {
        EXPECT_EQ(verdict(doubles, text), verdict(qtDoubles, text)) << text;
        EXPECT_EQ(verdict(ints, text), verdict(qtInts, text)) << text;
    }
}

TEST(NumberValidatorsTest, GroupSeparatorsAreRefusedInEveryLocale) {
    struct Grouped {
        const char* locale;
        const char* grouped;
        const char* plain;
    };
    for (const Grouped& c : {Grouped{"de_DE", "1.000", "1000"}, Grouped{"en_US", "1,000", "1000"},
                             Grouped{"it_IT", "1.000", "1000"}}) {
        DialogSettings settings("inch", c.locale);
        const DoubleValidator doubles(0, 9999, 5, nullptr);
        const IntValidator ints(0, 9999, nullptr);
        EXPECT_EQ(verdict(doubles, c.grouped), QValidator::Invalid) << c.locale;
        EXPECT_EQ(verdict(ints, c.grouped), QValidator::Invalid) << c.locale;
        EXPECT_EQ(verdict(doubles, c.plain), QValidator::Acceptable) << c.locale;
        EXPECT_EQ(verdict(ints, c.plain), QValidator::Acceptable) << c.locale;
    }
    DialogSettings german("inch", "de_DE");
    EXPECT_EQ(verdict(DoubleValidator(0, 9999, 5, nullptr), "40,04"), QValidator::Acceptable);
}
