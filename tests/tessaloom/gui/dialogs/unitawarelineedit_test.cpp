#include "tessaloom/gui/dialogs/unitawarelineedit.h"

#include "tessaloom/gui/dialogs/dialogsettings.h"

#include "common/sessionsettings.h"
#include "support/qtprinters.h"

#include <QSignalSpy>
#include <QValidator>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

QValidator::State verdict(const QLineEdit& field, QString text) {
    int pos = 0;
    return field.validator()->validate(text, pos);
}

struct ShowCase {
    const char* unit;
    const char* locale;
    const char* inches; // handed to setValue
    const char* shown;
    const char* value; // value() afterwards
};

void PrintTo(const ShowCase& c, std::ostream* out) {
    *out << c.unit << ' ' << c.locale << " \"" << c.inches << '"';
}

class UnitAwareLineEditShowTest : public ::testing::TestWithParam<ShowCase> {};

} // namespace

TEST_P(UnitAwareLineEditShowTest, ShowsTheLengthInUnitAndLocaleAndGivesBackInches) {
    const ShowCase& c = GetParam();
    DialogSettings settings(c.unit, c.locale);
    UnitAwareLineEdit field;
    field.setValue(c.inches);
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(field.value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    UnitLocaleInput, UnitAwareLineEditShowTest,
    ::testing::Values(ShowCase{"cm", "en_US", "1", "2.54", "1"}, ShowCase{"cm", "it_IT", "1", "2,54", "1"},
                      ShowCase{"cm", "de_DE", "1", "2,54", "1"},
                      ShowCase{"inch", "en_US", "13.22", "13.22", "13.22"},
                      ShowCase{"inch", "it_IT", "13.22", "13,22", "13.22"},
                      ShowCase{"inch", "de_DE", "13.22", "13,22", "13.22"},
                      ShowCase{"cm", "en_US", "13.22", "33.5788", "13.22"},
                      ShowCase{"cm", "en_US", "10", "25.4", "10"},
                      ShowCase{"inch", "en_US", "1234.5", "1234.5", "1234.5"},
                      ShowCase{"inch", "it_IT", "1234.5", "1234,5", "1234.5"},
                      ShowCase{"inch", "en_US", "", "", ""}, ShowCase{"inch", "en_US", "abc", "", ""},
                      ShowCase{"cm", "it_IT", "1,5", "", ""}, ShowCase{"inch", "en_US", "inf", "", ""},
                      ShowCase{"inch", "en_US", "nan", "", ""}, ShowCase{"cm", "en_US", "0", "0", "0"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return "case" + std::to_string(info.index); });

TEST(UnitAwareLineEditTest, TypedTextReadsInTheDefaultLocaleWithoutGroupSeparators) {
    struct Typed {
        const char* unit;
        const char* locale;
        const char* text;
        const char* value;
    };
    const Typed cases[] = {
        {"cm", "en_US", "33.02", "13"},       {"cm", "it_IT", "33,02", "13"},
        {"inch", "de_DE", "40,040", "40.04"}, {"cm", "en_US", "10", "3.937007874"},
        {"inch", "de_DE", "1.000", ""},       {"inch", "en_US", "1,000", ""},
        {"inch", "en_US", "12a", ""},         {"cm", "en_US", "", ""},
    };
    for (const Typed& c : cases) {
        DialogSettings settings(c.unit, c.locale);
        UnitAwareLineEdit field;
        field.setText(c.text);
        EXPECT_EQ(field.value(), c.value) << c.unit << " " << c.locale << " " << c.text;
        EXPECT_EQ(field.value().isNull(), QString(c.value).isEmpty()) << c.text;
    }
}

TEST(UnitAwareLineEditTest, FollowsTheUnitSettingAtOnceKeepingTheLength) {
    DialogSettings settings("inch");
    UnitAwareLineEdit field;
    field.setValue("10");
    QSignalSpy labels(&field, &UnitAwareLineEdit::unitLabelChanged);

    DialogSettings::setUnit("cm");
    EXPECT_EQ(field.text(), "25.4");
    EXPECT_EQ(field.value(), "10");
    EXPECT_EQ(field.currentUnitLabel(), "cm");
    ASSERT_EQ(labels.count(), 1);
    EXPECT_EQ(labels.at(0).at(0).toString(), "cm");

    DialogSettings::setUnit("inch");
    EXPECT_EQ(field.text(), "10");
    EXPECT_EQ(labels.count(), 2);
}

TEST(UnitAwareLineEditTest, RoundTripThroughCentimetresKeepsTheLength) {
    DialogSettings settings("inch");
    UnitAwareLineEdit field;
    field.setValue("13.22");
    DialogSettings::setUnit("cm");
    EXPECT_EQ(field.text(), "33.5788");
    DialogSettings::setUnit("inch");
    EXPECT_NEAR(field.value().toDouble(), 13.22, 1e-6);
}

TEST(UnitAwareLineEditTest, OtherKeysAreIgnored) {
    DialogSettings settings("cm");
    UnitAwareLineEdit field;
    field.setText("2,5"); // no number in en_US: a unit switch would clear it
    QSignalSpy labels(&field, &UnitAwareLineEdit::unitLabelChanged);
    SessionSettings::instance()->setValue("theme", "Dark");
    EXPECT_EQ(field.text(), "2,5");
    EXPECT_EQ(labels.count(), 0);
}

TEST(UnitAwareLineEditTest, RangeGivesPlaceholderAndValidatorInTheShownUnit) {
    struct Range {
        const char* unit;
        const char* placeholder;
        const char* top;
        const char* aboveTop;
    };
    const Range cases[] = {{"inch", "1 - 100", "999", "999.1"}, {"cm", "2.54 - 254", "2537.46", "2537.47"}};
    for (const Range& c : cases) {
        DialogSettings settings(c.unit);
        UnitAwareLineEdit field;
        field.setValue("5");
        field.setRange(0, 999, 5, 1, 100);
        EXPECT_EQ(field.placeholderText(), c.placeholder) << c.unit;
        EXPECT_EQ(field.value(), "5") << "setRange leaves the text";
        EXPECT_EQ(verdict(field, "0"), QValidator::Acceptable) << c.unit;
        EXPECT_EQ(verdict(field, c.top), QValidator::Acceptable) << c.unit;
        EXPECT_NE(verdict(field, c.aboveTop), QValidator::Acceptable) << c.unit;
        EXPECT_NE(verdict(field, "1.123456"), QValidator::Acceptable) << "more than 5 decimals";
        EXPECT_EQ(verdict(field, ""), QValidator::Acceptable);
    }
}

TEST(UnitAwareLineEditTest, DefaultsAndAnUnknownUnit) {
    struct Default {
        const char* unit;
        const char* label;
        const char* placeholder;
    };
    const Default cases[] = {{"inch", "in", "0 - 9999"},
                             {"cm", "cm", "0 - 25397.46"},
                             {"furlong", "in", "0 - 9999"},
                             {"", "in", "0 - 9999"}};
    for (const Default& c : cases) {
        DialogSettings settings(c.unit);
        UnitAwareLineEdit field;
        EXPECT_EQ(field.currentUnitLabel(), c.label) << c.unit;
        EXPECT_EQ(field.placeholderText(), c.placeholder) << c.unit;
    }
}

TEST(FormatValueTest, FixedDecimalsWithoutGroupingOrTrailingZeros) {
    struct Format {
        double value;
        int decimals;
        const char* locale;
        const char* text;
    };
    const Format cases[] = {
        {2.54, 5, "en_US", "2.54"},     {254, 5, "en_US", "254"},
        {1234.5, 5, "en_US", "1234.5"}, {1234.5, 5, "it_IT", "1234,5"},
        {1234.5, 5, "de_DE", "1234,5"}, {1234567, 2, "en_US", "1234567"},
        {0, 5, "en_US", "0"},           {2.123456, 3, "en_US", "2.123"},
        {100, 0, "de_DE", "100"},       {2537.46, 5, "en_US", "2537.46"},
    };
    for (const Format& c : cases)
        EXPECT_EQ(formatValue(c.value, c.decimals, QLocale(c.locale)), c.text) << c.value << " " << c.locale;
}
