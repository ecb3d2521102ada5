#include "tessaloom/gui/dialogs/depthoffieldcalculatorwidget.h"
#include "tessaloom/gui/dialogs/mechanicalpitchtestwidget.h"
#include "tessaloom/gui/dialogs/opticalpitchtestwidget.h"
#include "tessaloom/gui/dialogs/quiltwidget.h"
#include "tessaloom/gui/dialogs/stereobasecalculatorwidget.h"

#include "tessaloom/gui/dialogs/dialogsettings.h"

#include "support/qtprinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The widgets Tab visits, from the first one round to it again.
QStringList tabChain(QWidget* first) {
    QStringList names;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return names;
}

struct Form {
    const char* name;
    std::function<QWidget*()> make;
    QStringList tabs;
    QSize size; // empty when the form gives none
    QList<std::pair<const char*, const char*>> buddies;
    const char* defaultButton;
};

} // namespace

TEST(DialogFormsTest, TitleTabOrderBuddiesAndDefaultButton) {
    DialogSettings settings;
    const Form forms[] = {
        {"MechanicalPitchTestWidget",
         [] { return new MechanicalPitchTestWidget; },
         {"startPitchField", "endPitchField", "horizontalResolutionField", "verticalResolutionField",
          "widthField", "heightField", "generateButton"},
         {},
         {{"startPitchLabel", "startPitchField"}, {"heightLabel", "heightField"}},
         "generateButton"},
        {"OpticalPitchTestWidget",
         [] { return new OpticalPitchTestWidget; },
         {"typeComboBox", "startPitchField", "endPitchField", "horizontalResolutionField",
          "verticalResolutionField", "widthField", "heightField", "generateButton"},
         {},
         {{"typeLabel", "typeComboBox"}, {"widthLabel", "widthField"}},
         "generateButton"},
        {"QuiltWidget",
         [] { return new QuiltWidget; },
         {"layoutComboBox", "blockWidthField", "blockHeightField", "resetButton", "generateButton"},
         {245, 210},
         {{"layoutLabel", "layoutComboBox"}, {"blockHeightLabel", "blockHeightField"}},
         "generateButton"},
        {"DepthOfFieldCalculatorWidget",
         [] { return new DepthOfFieldCalculatorWidget; },
         {"opticalPitchField", "horizontalResolutionField", "angleOfViewField", "depthOfFieldField",
          "calculateButton"},
         {380, 215},
         {{"pitchLabel", "opticalPitchField"}, {"angleOfViewLabel", "angleOfViewField"}},
         "calculateButton"},
        {"StereoBaseCalculatorWidget",
         [] { return new StereoBaseCalculatorWidget; },
         {"angleOfViewField", "targetDistanceField", "stereoBaseField", "calculateButton"},
         {346, 184},
         {{"targetDistanceLabel", "targetDistanceField"}, {"stereoBaseLabel", "stereoBaseField"}},
         "calculateButton"},
    };
    for (const Form& f : forms) {
        std::unique_ptr<QWidget> form(f.make());
        EXPECT_EQ(form->objectName(), f.name);
        EXPECT_EQ(form->windowTitle(), "Form") << f.name;
        if (!f.size.isEmpty()) {
            EXPECT_EQ(form->size(), f.size) << f.name;
        }
        auto* first = form->findChild<QWidget*>(f.tabs.first());
        ASSERT_NE(first, nullptr) << f.name;
        EXPECT_EQ(tabChain(first), f.tabs) << f.name;
        for (const auto& [label, field] : f.buddies) {
            const auto* buddy = form->findChild<QLabel*>(label)->buddy();
            EXPECT_EQ(buddy ? buddy->objectName() : QString(), field) << f.name << " " << label;
        }
        for (const auto* button : form->findChildren<QPushButton*>())
            EXPECT_EQ(button->isDefault(), button->objectName() == f.defaultButton) << f.name;
    }
    QuiltWidget quilt;
    EXPECT_FALSE(quilt.findChild<QPushButton*>("resetButton")->autoDefault());
}

TEST(DialogFormsTest, CalculatorTextsKeepTheirUnitsAndResultsAreReadOnly) {
    DialogSettings settings;
    DepthOfFieldCalculatorWidget depth;
    EXPECT_EQ(depth.findChild<QLabel*>("angleOfViewUnitLabel")->text(), QString::fromUtf8("\u00b0 "));
    EXPECT_EQ(depth.findChild<QLabel*>("endPitchUnitLabel")->text(), "LPI");
    auto* depthResult = depth.findChild<QLineEdit*>("depthOfFieldField");
    EXPECT_TRUE(depthResult->isReadOnly());
    EXPECT_FALSE(depthResult->hasFrame());
    EXPECT_TRUE(depthResult->font().bold());
    StereoBaseCalculatorWidget stereo;
    EXPECT_EQ(stereo.findChild<QLabel*>("angleOfViewUnitLabel")->text(), QString::fromUtf8("\u00b0"));
    EXPECT_EQ(stereo.findChild<QLabel*>("targetDistanceUnitLabel")->text(), "in")
        << "the form's inch replaced";
    EXPECT_TRUE(stereo.findChild<QLineEdit*>("stereoBaseField")->isReadOnly());
}
