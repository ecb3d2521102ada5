#include "tessaloom/gui/panels/printmenubar.h"

#include "tessaloom/gui/dialogs/dialogform.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using DialogForm::child;
using DialogForm::type;

std::shared_ptr<ProjectData> defaultProject() { return DataSerializer::createDefaultProject(); }

// A project as a file would bring it: filled in, not yet edited.
std::shared_ptr<ProjectData> savedProject(const std::function<void(PrintData&)>& fill) {
    std::shared_ptr<ProjectData> project = defaultProject();
    fill(*project->print());
    project->setSaved(true);
    return project;
}

// The widgets Tab visits, a spin box's own line edit left out.
QStringList tabChain(QWidget* first) {
    QStringList names;
    QWidget* widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->objectName() != "qt_spinbox_lineedit")
            names.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return names;
}

// The panel over a project, with spies on the print's two commit signals.
class PrintPanel {
public:
    explicit PrintPanel(std::shared_ptr<ProjectData> project = defaultProject())
        : loadImages(new QAction("Load images..."))
        , interlace(new QAction("Interlace..."))
        , panel(loadImages, interlace)
        , project(std::move(project)) {
        panel.setModel(this->project);
        watch();
    }

    void setModel(std::shared_ptr<ProjectData> next) {
        project = std::move(next);
        panel.setModel(project);
        watch();
    }

    PrintData& print() const { return *project->print(); }
    ImageData& image() const { return *project->print()->image(); }
    template <typename Child = QLineEdit> Child* field(const char* name) const {
        return child<Child>(panel, name);
    }
    UnitAwareLineEdit* length(const char* name) const { return field<UnitAwareLineEdit>(name); }
    int dataChanges() const { return int(dataChanged->count()); }
    int layoutChanges() const { return int(layoutChanged->count()); }
    void resetSpies() { watch(); }

    QAction* loadImages;
    QAction* interlace;
    PrintMenuBar panel;
    std::shared_ptr<ProjectData> project;

private:
    void watch() {
        dataChanged = std::make_unique<QSignalSpy>(project->print().get(), &PrintData::dataChanged);
        layoutChanged = std::make_unique<QSignalSpy>(project->print().get(), &PrintData::layoutChanged);
    }

    std::unique_ptr<QSignalSpy> dataChanged;
    std::unique_ptr<QSignalSpy> layoutChanged;
};

} // namespace

TEST(PrintMenuBarFormTest, NamesLayoutTabOrderAndButtons) {
    DialogSettings settings;
    PrintPanel p;
    QWidget& panel = p.panel;
    EXPECT_EQ(panel.objectName(), "PrintMenuBar");
    EXPECT_EQ(panel.size(), QSize(335, 781));
    EXPECT_EQ(panel.layout()->objectName(), "gridLayout_3");
    auto* grid = panel.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins().right(), 15);

    EXPECT_EQ(tabChain(p.field<QPushButton>("loadImagesButton")),
              (QStringList{"loadImagesButton", "horizontalResolutionField", "verticalResolutionField",
                           "opticalPitchField", "widthField", "heightField", "lensOrientationComboBox",
                           "rowsField", "colsField", "mechanicalPitchField", "marginsPositionComboBox",
                           "marginWidthField", "marginHeightField", "transitionSlider", "autoBlendCheckBox",
                           "sideImagesToBlendField", "interlaceButton"}));
    const std::pair<const char*, const char*> buddies[] = {
        {"horizontalResolutionLabel", "horizontalResolutionField"},
        {"opticalPitchLabel", "opticalPitchField"},
        {"heightLabel", "heightField"},
        {"lensOrientationLabel", "lensOrientationComboBox"},
        {"colsLabel", "colsField"},
        {"mechanicalPitchLabel", "mechanicalPitchField"},
        {"marginHeightLabel", "marginHeightField"},
        {"bandingsLabel", "sideImagesToBlendField"}};
    for (const auto& [label, buddy] : buddies) {
        QWidget* target = p.field<QLabel>(label)->buddy();
        EXPECT_EQ(target ? target->objectName() : QString(), buddy) << label;
    }
    for (const char* header : {"printingDeviceHeader", "lenticularSheetHeader", "layoutHeader",
                               "registrationMarksHeader", "advancedOptionsHeader"})
        EXPECT_EQ(p.field<QLabel>(header)->font().weight(), QFont::Bold) << header;
    EXPECT_EQ(p.field<QFrame>("butttonSeparator")->frameShape(), QFrame::HLine);
    EXPECT_EQ(p.field<QFrame>("butttonSeparator")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(p.field<QLabel>("transitionFastLabel")->text(), "Slow");
    EXPECT_EQ(p.field<QLabel>("transitionSlowLabel")->text(), "Fast");
    EXPECT_EQ(p.field<QSpinBox>("sideImagesToBlendField")->maximum(), 999);
    EXPECT_EQ(p.field<QSpinBox>("rowsField")->maximum(), 10);
    EXPECT_EQ(p.field<QPushButton>("interlaceButton")->styleSheet(),
              "padding-top: 3px;\npadding-bottom: 3px;\npadding-left: 15px;\npadding-right: 15px;");
    for (const char* name : {"horizontalResolutionField", "opticalPitchField", "mechanicalPitchField",
                             "widthField", "marginHeightField"})
        EXPECT_EQ(p.field(name)->maxLength(), 10) << name;
    EXPECT_EQ(p.field("horizontalResolutionField")->placeholderText(), "10 - 10353");
    EXPECT_EQ(p.field("mechanicalPitchField")->placeholderText(), "1 - 1000");

    auto* lenses = p.field<QComboBox>("lensOrientationComboBox");
    ASSERT_EQ(lenses->count(), 2);
    EXPECT_EQ(lenses->itemText(0), "Horizontal");
    EXPECT_EQ(lenses->itemData(1).toInt(), LensOrientationData::VERTICAL.id());
    EXPECT_EQ(p.field<QComboBox>("marginsPositionComboBox")->itemText(1), "Outside");
}

TEST(PrintMenuBarFormTest, ButtonsTriggerTheActionsTheyWereGiven) {
    DialogSettings settings;
    PrintPanel p;
    EXPECT_EQ(p.loadImages->parent(), &p.panel);
    EXPECT_EQ(p.interlace->parent(), &p.panel);
    EXPECT_EQ(p.field<QPushButton>("interlaceButton")->text(), "Interlace...");
    EXPECT_EQ(p.field<QPushButton>("loadImagesButton")->text(), "Load images...");
    p.interlace->setText("Changed");
    EXPECT_EQ(p.field<QPushButton>("interlaceButton")->text(), "Interlace...") << "the text is taken once";

    QSignalSpy loads(p.loadImages, &QAction::triggered);
    QSignalSpy interlaces(p.interlace, &QAction::triggered);
    p.field<QPushButton>("loadImagesButton")->click();
    p.field<QPushButton>("interlaceButton")->click();
    p.field<QPushButton>("interlaceButton")->click();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(interlaces.count(), 2);
}

TEST(PrintMenuBarRefreshTest, NumbersAndLengthsInTheLocaleAndUnit) {
    struct Case {
        const char* locale;
        const char* unit;
        const char* pitch;
        const char* resolution;
        const char* width;
        const char* unitLabel;
        const char* pagePlaceholder;
        const char* marginPlaceholder;
    };
    const Case cases[] = {
        {"en_US", "inch", "40.040", "600.5", "13.22", "in", "0.5 - 100", "0 - 100"},
        {"en_US", "cm", "40.040", "600.5", "33.5788", "cm", "1.27 - 254", "0 - 254"},
        {"it_IT", "inch", "40,040", "600,5", "13,22", "in", "0,5 - 100", "0 - 100"},
        {"it_IT", "cm", "40,040", "600,5", "33,5788", "cm", "1,27 - 254", "0 - 254"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.unit);
        DialogSettings settings(c.unit, c.locale);
        PrintPanel p(savedProject([](PrintData& print) {
            print.setOpticalPitch("40.040");
            print.setHorizontalResolution("600.5");
            print.setWidth("13.22");
        }));
        EXPECT_EQ(p.field("opticalPitchField")->text(), c.pitch);
        EXPECT_EQ(p.field("horizontalResolutionField")->text(), c.resolution);
        EXPECT_EQ(p.field("widthField")->text(), c.width);
        EXPECT_EQ(p.field("heightField")->text(), "") << "an empty length shows the placeholder";
        EXPECT_EQ(p.field("heightField")->placeholderText(), c.pagePlaceholder);
        EXPECT_EQ(p.field("marginWidthField")->placeholderText(), c.marginPlaceholder);
        for (const char* label :
             {"widthUnitLabel", "heightUnitLabel", "marginWidthUnitLabel", "marginHeightUnitLabel"})
            EXPECT_EQ(p.field<QLabel>(label)->text(), c.unitLabel) << label;
        EXPECT_TRUE(p.project->saved());
    }
}

TEST(PrintMenuBarRefreshTest, TransitionSliderPositions) {
    DialogSettings settings;
    const std::pair<const char*, int> cases[] = {{"1", 0},  {"0.5", 5}, {"0.55", 4},
                                                 {"0", 10}, {"x", 10},  {"0.7", 3}};
    PrintPanel p;
    for (const auto& [weight, position] : cases) {
        SCOPED_TRACE(weight);
        auto project = defaultProject();
        project->print()->image()->setTransitionCurveWeight(weight);
        project->setSaved(true);
        p.setModel(project);
        EXPECT_EQ(p.field<QSlider>("transitionSlider")->value(), position);
        EXPECT_EQ(p.field<QLabel>("transitionValueLabel")->text(), QString::number(position));
        EXPECT_EQ(p.image().transitionCurveWeight(), weight) << "showing a weight never rewrites it";
        EXPECT_TRUE(project->saved());
    }
}

// Showing a project never writes to it: values the controls cannot show stay
// for the validator to report, and an inside-margins project keeps its margins.
TEST(PrintMenuBarRefreshTest, EverySetModelLeavesTheProjectSaved) {
    DialogSettings settings;
    PrintPanel p(
        savedProject([](PrintData& print) { print.setMarginsPosition(MarginsPositionData::OUTSIDE); }));
    const std::pair<const char*, std::function<void(PrintData&)>> cases[] = {
        {"default", [](PrintData&) {}},
        {"weight between steps", [](PrintData& print) { print.image()->setTransitionCurveWeight("0.55"); }},
        {"too many copies",
         [](PrintData& print) {
             print.setRows(12);
             print.setCols(11);
             print.image()->setSideImagesToBlend(1200);
         }},
        {"inside margins off the page's proportions",
         [](PrintData& print) {
             print.setMarginsPosition(MarginsPositionData::INSIDE);
             print.setWidth("10");
             print.setHeight("8");
             print.setMarginWidth("1");
             print.setMarginHeight("3");
         }},
        {"outside again", [](PrintData& print) { print.setMarginsPosition(MarginsPositionData::OUTSIDE); }},
        {"horizontal lenses, no blending",
         [](PrintData& print) {
             print.setLensOrientation(LensOrientationData::HORIZONTAL);
             print.image()->setAutoBlend(false);
         }},
    };
    for (const auto& [name, fill] : cases) {
        SCOPED_TRACE(name);
        auto project = savedProject(fill);
        const QString marginHeight = project->print()->marginHeight();
        const int rows = project->print()->rows();
        p.setModel(project);
        EXPECT_TRUE(project->saved());
        EXPECT_EQ(p.print().marginHeight(), marginHeight);
        EXPECT_EQ(p.print().rows(), rows);
        EXPECT_EQ(p.dataChanges() + p.layoutChanges(), 0);
    }
    EXPECT_EQ(p.field<QComboBox>("marginsPositionComboBox")->currentText(), "Inside");
    EXPECT_EQ(p.field<QComboBox>("lensOrientationComboBox")->currentText(), "Horizontal");
    EXPECT_FALSE(p.field<QCheckBox>("autoBlendCheckBox")->isChecked());
}

TEST(PrintMenuBarRefreshTest, FollowsTheCurrentProjectOnly) {
    DialogSettings settings;
    auto first = defaultProject();
    PrintPanel p(first);
    auto second = savedProject([](PrintData& print) { print.setOpticalPitch("60"); });
    p.setModel(second);
    first->print()->setOpticalPitch("20");
    first->print()->setCols(3);
    EXPECT_EQ(p.field("opticalPitchField")->text(), "60") << "the old project is no longer followed";
    EXPECT_EQ(p.field<QSpinBox>("colsField")->value(), 1);

    second->print()->setOpticalPitch("61.5");
    second->print()->setMarginHeight("0.25");
    second->print()->setRows(3);
    second->print()->image()->setTransitionCurveWeight("0.2");
    EXPECT_EQ(p.field("opticalPitchField")->text(), "61.5");
    EXPECT_EQ(p.field("marginHeightField")->text(), "0.25");
    EXPECT_EQ(p.field<QSpinBox>("rowsField")->value(), 3);
    EXPECT_EQ(p.field<QSlider>("transitionSlider")->value(), 8);
    EXPECT_EQ(p.field<QLabel>("transitionValueLabel")->text(), "8");
}

TEST(PrintMenuBarRefreshTest, MechanicalPitchOnlyWithSeveralColumns) {
    DialogSettings settings;
    PrintPanel p(savedProject([](PrintData& print) { print.setMechanicalPitch("60.5"); }));
    auto* pitch = p.field("mechanicalPitchField");
    EXPECT_FALSE(pitch->isEnabled());
    p.field<QSpinBox>("colsField")->setValue(2);
    EXPECT_TRUE(pitch->isEnabled());
    EXPECT_EQ(pitch->text(), "60.5");
    p.field<QSpinBox>("colsField")->setValue(1);
    EXPECT_FALSE(pitch->isEnabled());
    p.print().setCols(4);
    EXPECT_TRUE(pitch->isEnabled()) << "a change from elsewhere is followed too";
    p.setModel(savedProject([](PrintData& print) { print.setCols(1); }));
    EXPECT_FALSE(pitch->isEnabled());
    EXPECT_EQ(p.dataChanges() + p.layoutChanges(), 0) << "columns are no commit";
}

TEST(PrintMenuBarRefreshTest, LengthUnitRelabelsAndReshowsWithoutWriting) {
    DialogSettings settings;
    PrintPanel p(savedProject([](PrintData& print) {
        print.setWidth("10");
        print.setMarginHeight("0.5");
    }));
    DialogSettings::setUnit("cm");
    for (const char* label :
         {"widthUnitLabel", "heightUnitLabel", "marginWidthUnitLabel", "marginHeightUnitLabel"})
        EXPECT_EQ(p.field<QLabel>(label)->text(), "cm") << label;
    EXPECT_EQ(p.field("widthField")->text(), "25.4");
    EXPECT_EQ(p.field("marginHeightField")->text(), "1.27");
    EXPECT_TRUE(p.project->saved());
    DialogSettings::setUnit("inch");
    EXPECT_EQ(p.field<QLabel>("marginHeightUnitLabel")->text(), "in");
    EXPECT_EQ(p.field("widthField")->text(), "10");
    EXPECT_EQ(p.print().width(), "10");
}

TEST(PrintMenuBarEditTest, TypedNumbersAreStoredAsTextWithOneCommit) {
    struct Case {
        const char* locale;
        const char* field;
        const char* stored;
        const char* typed;
        const char* expected; // what the project holds afterwards
        int commits;
    };
    const Case cases[] = {
        {"en_US", "horizontalResolutionField", "600", "600.0", "600.0", 1},
        {"en_US", "horizontalResolutionField", "600.0", "600.0", "600.0", 0},
        {"en_US", "verticalResolutionField", "", "720", "720", 1},
        {"en_US", "opticalPitchField", "", "40.040", "40.040", 1},
        {"it_IT", "opticalPitchField", "", "40,040", "40.040", 1},
        {"en_US", "mechanicalPitchField", "60", "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.field + " " + c.typed);
        DialogSettings settings("inch", c.locale);
        PrintPanel p(savedProject([&c](PrintData& print) {
            print.setCols(2);
            print.setHorizontalResolution("600");
            print.setMechanicalPitch("60");
            if (QString(c.field) == "horizontalResolutionField")
                print.setHorizontalResolution(c.stored);
        }));
        type(p.field(c.field), c.typed);
        const std::map<QString, QString> stored = {
            {"horizontalResolutionField", p.print().horizontalResolution()},
            {"verticalResolutionField", p.print().verticalResolution()},
            {"opticalPitchField", p.print().opticalPitch()},
            {"mechanicalPitchField", p.print().mechanicalPitch()}};
        EXPECT_EQ(stored.at(c.field), c.expected);
        EXPECT_EQ(p.dataChanges(), c.commits);
        EXPECT_EQ(p.layoutChanges(), 0);
        EXPECT_EQ(p.project->saved(), c.commits == 0);
    }
}

TEST(PrintMenuBarEditTest, TypingTheSameNumberAgainChangesNothing) {
    DialogSettings settings;
    PrintPanel p(savedProject([](PrintData& print) { print.setHorizontalResolution("600"); }));
    auto* field = p.field("horizontalResolutionField");
    type(field, "600.0");
    EXPECT_EQ(p.print().horizontalResolution(), "600.0");
    type(field, "600.0");
    EXPECT_EQ(p.dataChanges(), 1);
}

// In German "." groups thousands: "1.000" could be read as one or as one
// thousand, so it is not stored and the field shows the stored value again.
TEST(PrintMenuBarEditTest, GroupedNumbersAreRefused) {
    DialogSettings settings("inch", "de_DE");
    PrintPanel p(savedProject([](PrintData& print) { print.setOpticalPitch("60.5"); }));
    auto* field = p.field("opticalPitchField");
    EXPECT_EQ(field->text(), "60,5");
    QTest::keyClicks(field, ".");
    EXPECT_EQ(field->text(), "60,5") << "the validator refuses the group separator as it is typed";
    field->setText("1.000"); // as if pasted past the validator
    emit field->editingFinished();
    EXPECT_EQ(field->text(), "60,5");
    EXPECT_EQ(p.print().opticalPitch(), "60.5");
    EXPECT_EQ(p.dataChanges(), 0);
    EXPECT_TRUE(p.project->saved());
    type(field, "1000,5");
    EXPECT_EQ(p.print().opticalPitch(), "1000.5");
}

TEST(PrintMenuBarEditTest, PageSizeKeepsInsideMarginsInProportion) {
    struct Case {
        const char* name;
        const char* field;
        const char* typed;
        const char* width;
        const char* height;
        const char* marginWidth;
        const char* marginHeight;
        int commits;
    };
    // The page starts 10 x 8 in with inside margins 1 left/right.
    const Case cases[] = {
        {"width 12", "widthField", "12", "12", "8", "1", "0.666667", 1},
        {"same width in another spelling", "widthField", "10.000", "10", "8", "1", "", 0},
        {"height 5", "heightField", "5", "10", "5", "1", "0.5", 1},
        {"width cleared", "widthField", "", "", "8", "1", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSettings settings;
        PrintPanel p(savedProject([](PrintData& print) {
            print.setWidth("10");
            print.setHeight("8");
            print.setMarginWidth("1");
        }));
        type(p.field(c.field), c.typed);
        EXPECT_EQ(p.print().width(), c.width);
        EXPECT_EQ(p.print().height(), c.height);
        EXPECT_EQ(p.print().marginWidth(), c.marginWidth);
        EXPECT_EQ(p.print().marginHeight(), c.marginHeight);
        EXPECT_EQ(p.dataChanges(), c.commits);
        EXPECT_EQ(p.layoutChanges(), 0);
    }
}

TEST(PrintMenuBarEditTest, PageWidthInCentimetresIsStoredInInches) {
    DialogSettings settings("cm");
    PrintPanel p(savedProject([](PrintData& print) { print.setWidth("13.22"); }));
    EXPECT_EQ(p.field("widthField")->text(), "33.5788");
    type(p.field("widthField"), "25.4");
    EXPECT_EQ(p.print().width(), "10");
    EXPECT_EQ(p.dataChanges(), 1);
}

TEST(PrintMenuBarEditTest, MarginsAreCheckedAndKeepTheProportions) {
    struct Case {
        const char* name;
        const char* width; // the page, 8 in high, with inside or outside margins
        bool inside;
        const char* field;
        const char* typed;
        const char* marginWidth; // afterwards
        const char* marginHeight;
        const char* shown; // the typed field afterwards
        int commits;
    };
    const Case cases[] = {
        {"height 1 gives width 1.25", "10", true, "marginHeightField", "1", "1.25", "1", "1", 1},
        {"width 1 gives height 0.8", "10", true, "marginWidthField", "1", "1", "0.8", "1", 1},
        {"half the page is accepted", "10", true, "marginWidthField", "5", "5", "4", "5", 1},
        {"more than half snaps back", "10", true, "marginWidthField", "6", "0.5", "0.4", "0.5", 0},
        {"outside margins are checked too", "10", false, "marginWidthField", "6", "0.5", "0.4", "0.5", 0},
        {"outside margins keep the other", "10", false, "marginWidthField", "2", "2", "0.4", "2", 1},
        {"no page width: stored unchecked", "", true, "marginWidthField", "6", "6", "0.4", "6", 1},
        {"cleared", "10", true, "marginHeightField", "", "0.5", "", "", 1},
        {"unchanged", "10", true, "marginWidthField", "0.50", "0.5", "0.4", "0.50", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSettings settings;
        PrintPanel p(savedProject([&c](PrintData& print) {
            print.setMarginsPosition(c.inside ? MarginsPositionData::INSIDE : MarginsPositionData::OUTSIDE);
            print.setWidth(c.width);
            print.setHeight("8");
            print.setMarginWidth("0.5");
            print.setMarginHeight("0.4");
        }));
        type(p.field(c.field), c.typed);
        EXPECT_EQ(p.print().marginWidth(), c.marginWidth);
        EXPECT_EQ(p.print().marginHeight(), c.marginHeight);
        EXPECT_EQ(p.field(c.field)->text(), c.shown);
        EXPECT_EQ(p.layoutChanges(), c.commits);
        EXPECT_EQ(p.dataChanges(), 0);
        EXPECT_EQ(p.project->saved(), c.commits == 0);
    }
}

TEST(PrintMenuBarEditTest, MarginsPositionStoresAndCommitsTheLayout) {
    DialogSettings settings;
    PrintPanel p(savedProject([](PrintData& print) {
        print.setMarginsPosition(MarginsPositionData::OUTSIDE);
        print.setWidth("10");
        print.setHeight("8");
        print.setMarginWidth("1");
        print.setMarginHeight("3");
    }));
    auto* position = p.field<QComboBox>("marginsPositionComboBox");
    position->setCurrentIndex(position->findData(MarginsPositionData::INSIDE.id()));
    EXPECT_EQ(p.print().marginsPosition(), MarginsPositionData::INSIDE);
    EXPECT_EQ(p.print().marginHeight(), "0.8") << "the content keeps the page's shape";
    EXPECT_EQ(p.layoutChanges(), 1);
    position->setCurrentIndex(position->findData(MarginsPositionData::OUTSIDE.id()));
    EXPECT_EQ(p.print().marginsPosition(), MarginsPositionData::OUTSIDE);
    EXPECT_EQ(p.print().marginHeight(), "0.8");
    EXPECT_EQ(p.layoutChanges(), 2);

    p.setModel(
        savedProject([](PrintData& print) { print.setMarginsPosition(MarginsPositionData::OUTSIDE); }));
    position->setCurrentIndex(position->findData(MarginsPositionData::INSIDE.id()));
    EXPECT_EQ(p.print().marginWidth(), "");
    EXPECT_EQ(p.print().marginHeight(), "");
    EXPECT_EQ(p.layoutChanges(), 1) << "committed with nothing to recompute";
}

TEST(PrintMenuBarEditTest, ChoicesSpinBoxesAndSliderStoreWithoutCommit) {
    DialogSettings settings;
    PrintPanel p;
    p.field<QComboBox>("lensOrientationComboBox")->setCurrentIndex(0);
    EXPECT_EQ(p.print().lensOrientation(), LensOrientationData::HORIZONTAL);
    p.field<QSpinBox>("rowsField")->setValue(3);
    p.field<QSpinBox>("colsField")->setValue(2);
    p.field<QSpinBox>("sideImagesToBlendField")->setValue(4);
    p.field<QCheckBox>("autoBlendCheckBox")->setChecked(false);
    p.field<QSlider>("transitionSlider")->setValue(3);
    EXPECT_EQ(p.print().rows(), 3);
    EXPECT_EQ(p.print().cols(), 2);
    EXPECT_EQ(p.image().sideImagesToBlend(), 4);
    EXPECT_FALSE(p.image().autoBlend());
    EXPECT_EQ(p.image().transitionCurveWeight(), "0.7");
    EXPECT_EQ(p.field<QLabel>("transitionValueLabel")->text(), "3");
    p.field<QSlider>("transitionSlider")->setValue(0);
    EXPECT_EQ(p.image().transitionCurveWeight(), "1");
    p.field<QSlider>("transitionSlider")->setValue(10);
    EXPECT_EQ(p.image().transitionCurveWeight(), "0");
    EXPECT_EQ(p.dataChanges() + p.layoutChanges(), 0);
    EXPECT_FALSE(p.project->saved());
}
