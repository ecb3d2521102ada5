#include "tessaloom/gui/dialogs/depthoffieldcalculatorwidget.h"
#include "tessaloom/gui/dialogs/stereobasecalculatorwidget.h"

#include "tessaloom/gui/dialogs/dialogform.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"

#include "data/projectdata.h"
#include "support/qtprinters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using DialogForm::child;
using DialogForm::type;

QString result(const QWidget& form, const char* name) { return child(form, name)->text(); }

void calculate(const QWidget& form) { child<QPushButton>(form, "calculateButton")->click(); }

} // namespace

TEST(DepthOfFieldCalculatorTest, ComputesTheDepthInTheChosenUnit) {
    DialogSettings settings("inch");
    auto data = std::make_shared<DepthOfFieldData>();
    DepthOfFieldCalculatorWidget form;
    form.setModel(data);
    EXPECT_EQ(result(form, "depthOfFieldField"), "-");
    EXPECT_EQ(child<QLabel>(form, "depthOfFieldUnitLabel")->text(), "in");

    data->setOpticalPitch("60");
    data->setHorizontalResolution("720");
    data->setAngleOfView("40");
    EXPECT_EQ(result(form, "depthOfFieldField"), "-") << "only Calculate computes";
    calculate(form);
    EXPECT_EQ(result(form, "depthOfFieldField"), "0.55");

    DialogSettings::setUnit("cm");
    EXPECT_EQ(result(form, "depthOfFieldField"), "1.40");
    EXPECT_EQ(child<QLabel>(form, "depthOfFieldUnitLabel")->text(), "cm");

    type(child(form, "opticalPitchField"), "30");
    EXPECT_EQ(data->opticalPitch(), "30");
    EXPECT_EQ(result(form, "depthOfFieldField"), "1.40") << "an edit does not compute";
    calculate(form);
    EXPECT_EQ(result(form, "depthOfFieldField"), "5.58");
}

TEST(DepthOfFieldCalculatorTest, InputsThatAllowNoResultShowADash) {
    struct Case {
        const char* pitch;
        const char* resolution;
        const char* angle;
        const char* shown;
    };
    const Case cases[] = {
        {"0", "720", "40", "-"},        {"60", "720", "0", "-"},     {"60", "720", "180", "-"},
        {"60", "720", "179.9", "0.00"}, {"", "720", "40", "-"},      {"inf", "720", "40", "-"},
        {"60", "720", "nan", "-"},      {"60", "0", "40", "0.00"},   {"60", "", "40", "0.00"},
        {"1e-160", "720", "40", "-"},   {"60", "inf", "40", "0.00"}, {"abc", "720", "40", "-"},
    };
    DialogSettings settings;
    for (const Case& c : cases) {
        auto data = std::make_shared<DepthOfFieldData>();
        data->setOpticalPitch(c.pitch);
        data->setHorizontalResolution(c.resolution);
        data->setAngleOfView(c.angle);
        DepthOfFieldCalculatorWidget form;
        form.setModel(data);
        EXPECT_EQ(result(form, "depthOfFieldField"), c.shown)
            << c.pitch << " " << c.resolution << " " << c.angle;
    }
}

TEST(DepthOfFieldCalculatorTest, TypedNumbersAreStoredInCFormAndResultsShownInTheLocale) {
    DialogSettings settings("inch", "it_IT");
    ProjectData project;
    DepthOfFieldCalculatorWidget form;
    form.setModel(project.depthOfField());
    EXPECT_EQ(child(form, "angleOfViewField")->placeholderText(), "0 - 99");
    type(child(form, "opticalPitchField"), "60,5");
    type(child(form, "horizontalResolutionField"), "720");
    type(child(form, "angleOfViewField"), "40");
    EXPECT_EQ(project.depthOfField()->opticalPitch(), "60.5");
    EXPECT_EQ(child(form, "opticalPitchField")->text(), "60,5");
    EXPECT_FALSE(project.saved());
    calculate(form);
    EXPECT_EQ(result(form, "depthOfFieldField"), "0,54");
}

TEST(DepthOfFieldCalculatorTest, AClosedDialogNoLongerFollowsTheUnit) {
    DialogSettings settings;
    QPointer<QWidget> form = new DepthOfFieldCalculatorWidget;
    static_cast<DepthOfFieldCalculatorWidget*>(form.data())->setModel(std::make_shared<DepthOfFieldData>());
    auto* frame = new SimpleDialog(form);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form.isNull());
    DialogSettings::setUnit("cm"); // would reach a deleted widget without a context
}

TEST(StereoBaseCalculatorTest, ComputesTheBaseAndFollowsTheUnit) {
    DialogSettings settings("inch");
    auto data = std::make_shared<StereoBaseData>();
    StereoBaseCalculatorWidget form;
    form.setModel(data);
    EXPECT_EQ(result(form, "stereoBaseField"), "-");

    data->setAngleOfView("30");
    data->setTargetDistance("100");
    calculate(form);
    EXPECT_EQ(result(form, "stereoBaseField"), "53.59");
    EXPECT_EQ(child<QLabel>(form, "targetDistanceUnitLabel")->text(), "in");
    EXPECT_EQ(child<QLabel>(form, "stereoBaseUnitLabel")->text(), "in");

    DialogSettings::setUnit("cm");
    EXPECT_EQ(child(form, "targetDistanceField")->text(), "254");
    EXPECT_EQ(result(form, "stereoBaseField"), "136.12");
    EXPECT_EQ(child<QLabel>(form, "targetDistanceUnitLabel")->text(), "cm");
    EXPECT_EQ(child<QLabel>(form, "stereoBaseUnitLabel")->text(), "cm");
    EXPECT_EQ(data->targetDistance(), "100") << "a unit switch is no edit";

    type(child(form, "angleOfViewField"), "40");
    type(child(form, "targetDistanceField"), "100");
    EXPECT_NEAR(data->targetDistance().toDouble(), 39.37007874, 1e-8);
    EXPECT_EQ(result(form, "stereoBaseField"), "136.12") << "an edit does not compute";
    calculate(form);
    EXPECT_EQ(result(form, "stereoBaseField"), "72.79");
}

TEST(StereoBaseCalculatorTest, InputsThatAllowNoResultShowADash) {
    struct Case {
        const char* angle;
        const char* distance;
        const char* shown;
    };
    const Case cases[] = {
        {"30", "", "0.00"},    {"0", "100", "-"},    {"180", "100", "-"},
        {"", "100", "-"},      {"nan", "100", "-"},  {"inf", "100", "-"},
        {"30", "inf", "0.00"}, {"30", "1e308", "-"}, {"30", "0", "0.00"},
    };
    DialogSettings settings;
    for (const Case& c : cases) {
        auto data = std::make_shared<StereoBaseData>();
        data->setAngleOfView(c.angle);
        data->setTargetDistance(c.distance);
        StereoBaseCalculatorWidget form;
        form.setModel(data);
        EXPECT_EQ(result(form, "stereoBaseField"), c.shown) << c.angle << " " << c.distance;
    }
}

TEST(StereoBaseCalculatorTest, WithoutAModelAUnitChangeOnlyRelabels) {
    DialogSettings settings("inch");
    StereoBaseCalculatorWidget form;
    DialogSettings::setUnit("cm");
    EXPECT_EQ(child<QLabel>(form, "stereoBaseUnitLabel")->text(), "cm");
    EXPECT_EQ(result(form, "stereoBaseField"), "-");
    calculate(form);
    EXPECT_EQ(result(form, "stereoBaseField"), "-");
}
