/*
 * Checks two helpers that work on numbers typed as text. A small validator with two rules shows
 * how a run rebuilds the messages and how the report keeps them until the next run. The number
 * conversions are checked under a comma locale and a point locale, set through the process-wide
 * default that the fixture saves and restores.
 */
#include "common/localeutils.h"
#include "common/validator.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct Print {
    QString width = "10";
    QString height = "8";
};

// Two rules in a fixed order, one message each.
class PrintValidator final : public Validator {
public:
    void setModel(std::shared_ptr<Print> model) { m_model = std::move(model); }

    void validate() override {
        if (!m_model)
            return;
        m_messages.clear();
        if (m_model->width.toDouble() <= 0)
            m_messages.append("Width must be positive.");
        if (m_model->height.toDouble() <= 0)
            m_messages.append("Height must be positive.");
    }

private:
    std::shared_ptr<Print> m_model;
};
} // namespace

TEST(ValidatorTest, NewValidatorIsValidWithEmptyReport) {
    PrintValidator validator;
    EXPECT_TRUE(validator.isValid());
    EXPECT_EQ(validator.getErrors(), ErrorReport());
    EXPECT_TRUE(validator.getErrors().isEmpty());
}

TEST(ValidatorTest, ValidateRebuildsMessagesInRuleOrder) {
    auto print = std::make_shared<Print>(Print{"0", "-1"});
    PrintValidator validator;
    validator.setModel(print);
    validator.validate();
    EXPECT_FALSE(validator.isValid());
    EXPECT_EQ(validator.getErrors().messages,
              QList<QString>({"Width must be positive.", "Height must be positive."}));

    // The verdict stays until the next run, even when the model changes.
    print->width = "10";
    EXPECT_EQ(validator.getErrors().messages.size(), 2);
    validator.validate();
    EXPECT_EQ(validator.getErrors().messages, QList<QString>({"Height must be positive."}));

    print->height = "8";
    validator.validate();
    EXPECT_TRUE(validator.isValid());
    EXPECT_TRUE(validator.getErrors().messages.isEmpty());
}

TEST(ValidatorTest, ReportIsACopy) {
    auto print = std::make_shared<Print>(Print{"0", "8"});
    PrintValidator validator;
    validator.setModel(print);
    validator.validate();
    ErrorReport report = validator.getErrors();
    report.messages.clear();
    report.title = "changed";
    EXPECT_EQ(validator.getErrors().messages.size(), 1);
    EXPECT_TRUE(validator.getErrors().title.isEmpty());
}

class LocaleUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = QLocale(); }
    // The default locale belongs to the whole process, so a test that left German set would change
    // the number text of tests run after it.
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST_F(LocaleUtilsTest, DecimalCommaLocaleReplacesCharactersOnly) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    struct Case {
        QString standard;
        QString local;
    };
    // Both directions of each pair; group separators are not recognised.
    const Case toLocale[] = {{"12.5", "12,5"}, {"1.234", "1,234"}, {"-1.5e3", "-1,5e3"},
                             {"", ""},         {"abc", "abc"},     {"1.2.3", "1,2,3"}};
    for (const Case& c : toLocale)
        EXPECT_EQ(LocaleUtils::toLocaleNumber(c.standard), c.local) << c.standard.toStdString();
    // Going back, just the comma changes: "1.234,5" becomes "1.234.5", which is no longer a
    // number. A grouped number must lose its separators before it gets here.
    const Case toStandard[] = {
        {"12.5", "12,5"}, {"1.234.5", "1.234,5"}, {"", ""}, {"abc", "abc"}, {"7", "7"}};
    for (const Case& c : toStandard)
        EXPECT_EQ(LocaleUtils::toStandardNumber(c.local), c.standard) << c.local.toStdString();
}

TEST_F(LocaleUtilsTest, DecimalPointLocaleKeepsText) {
    QLocale::setDefault(QLocale::c());
    // The point is already the standard form here, so even the grouping comma in "1,234.5" must
    // come through untouched.
    for (const QString text : {"12.5", "1,234.5", "", "abc"}) {
        EXPECT_EQ(LocaleUtils::toLocaleNumber(text), text);
        EXPECT_EQ(LocaleUtils::toStandardNumber(text), text);
    }
}
