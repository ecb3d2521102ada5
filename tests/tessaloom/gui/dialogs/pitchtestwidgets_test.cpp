#include "tessaloom/gui/dialogs/mechanicalpitchtestwidget.h"
#include "tessaloom/gui/dialogs/opticalpitchtestwidget.h"

#include "tessaloom/gui/dialogs/dialogform.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"

#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>

namespace {

using DialogForm::child;
using DialogForm::type;

struct Mechanical {
    using Widget = MechanicalPitchTestWidget;
    using Data = MechanicalPitchTestData;
    static std::shared_ptr<Data> part(const ProjectData& project) { return project.mechanicalPitchTest(); }
};

struct Optical {
    using Widget = OpticalPitchTestWidget;
    using Data = OpticalPitchTestData;
    static std::shared_ptr<Data> part(const ProjectData& project) { return project.opticalPitchTest(); }
};

constexpr std::array<const char*, 6> fieldNames = {
    "startPitchField",         "endPitchField", "horizontalResolutionField",
    "verticalResolutionField", "widthField",    "heightField"};

// A fresh project and a form bound to its pitch-test part.
template <typename Kind> class PitchTestWidgetTest : public ::testing::Test {
protected:
    void open() {
        form = new typename Kind::Widget;
        frame = std::make_unique<DialogForm::Framed>(form);
        form->setModel(data());
    }
    std::shared_ptr<typename Kind::Data> data() const { return Kind::part(*project); }
    QLineEdit* field(const char* name) const { return child(*form, name); }
    void typeAll(const std::array<const char*, 6>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            type(field(fieldNames[i]), texts[i]);
    }
    void generate() const { child<QPushButton>(*form, "generateButton")->click(); }

    std::shared_ptr<ProjectData> project = std::make_shared<ProjectData>();
    typename Kind::Widget* form = nullptr;
    std::unique_ptr<DialogForm::Framed> frame;
};

using Kinds = ::testing::Types<Mechanical, Optical>;
TYPED_TEST_SUITE(PitchTestWidgetTest, Kinds);

} // namespace

TYPED_TEST(PitchTestWidgetTest, NumbersTravelInTheLocaleAndAreStoredInCForm) {
    struct Case {
        const char* locale;
        const char* typed;  // into the end pitch
        const char* stored; // ... becomes
        const char* model;  // start pitch set in the data
        const char* shown;  // ... shows
    };
    for (const Case& c : {Case{"it_IT", "40,040", "40.040", "39.9", "39,9"},
                          Case{"de_DE", "40,040", "40.040", "39.9", "39,9"},
                          Case{"en_US", "40.040", "40.040", "39.9", "39.9"}}) {
        DialogSettings settings("inch", c.locale);
        this->project = std::make_shared<ProjectData>();
        this->open();
        type(this->field("endPitchField"), c.typed);
        EXPECT_EQ(this->data()->endPitch(), c.stored) << c.locale;
        EXPECT_EQ(this->field("endPitchField")->text(), c.typed) << c.locale;
        this->data()->setStartPitch(c.model);
        EXPECT_EQ(this->field("startPitchField")->text(), c.shown) << c.locale;
        EXPECT_FALSE(this->project->saved());
    }
}

TYPED_TEST(PitchTestWidgetTest, SizesAreStoredInInchesAndFollowTheUnit) {
    DialogSettings settings("cm");
    this->open();
    EXPECT_EQ(child<QLabel>(*this->form, "widthUnitLabel")->text(), "cm");
    EXPECT_EQ(this->field("widthField")->placeholderText(), "2.54 - 254");
    type(this->field("widthField"), "33.02");
    EXPECT_EQ(this->data()->width(), "13");
    EXPECT_EQ(this->field("widthField")->text(), "33.02");

    DialogSettings::setUnit("inch");
    EXPECT_EQ(child<QLabel>(*this->form, "heightUnitLabel")->text(), "in");
    EXPECT_EQ(this->field("widthField")->text(), "13");
    EXPECT_EQ(this->data()->width(), "13") << "a unit switch is no edit";
}

TYPED_TEST(PitchTestWidgetTest, FieldsAreSetUpFromTheirTable) {
    DialogSettings settings;
    this->open();
    const std::array<const char*, 6> placeholders = {"1 - 1000",   "1 - 1000", "10 - 10353",
                                                     "10 - 10353", "1 - 100",  "1 - 100"};
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        EXPECT_EQ(this->field(fieldNames[i])->placeholderText(), placeholders[i]) << fieldNames[i];
        EXPECT_EQ(this->field(fieldNames[i])->maxLength(), 10) << fieldNames[i];
    }
    EXPECT_EQ(
        this->form->qt_metacast(
            ("Observer<" + QByteArray(TypeParam::Data::staticMetaObject.className()) + ">").constData()),
        static_cast<Observer<typename TypeParam::Data>*>(this->form));
}

TYPED_TEST(PitchTestWidgetTest, GenerateListsEveryMessageInOneBoxAndStaysOpen) {
    struct Case {
        std::array<const char*, 6> typed; // start, end, horizontal, vertical, width, height
        const char* text;                 // of the error box; none when it accepts
    };
    const Case cases[] = {
        {{"40", "50", "600", "600", "10", "8"}, nullptr},
        {{"", "50", "600", "600", "10", "8"}, "Start pitch is mandatory.\n"},
        {{"0", "50", "600", "600", "10", "8"}, "Start pitch must be between 1 and 1000.\n"},
        {{"5000", "50", "600", "600", "10", "8"}, "Start pitch must be between 1 and 1000.\n"},
        {{"40", "50", "2000", "600", "80", "10"}, "Image width cannot exceed 144000 pixels.\n"},
        {{"40", "50", "600", "2000", "10", "80"}, "Image height cannot exceed 144000 pixels.\n"},
        {{"40", "50", "2000", "600", "80", ""}, "Height is mandatory.\n"},
        {{"", "", "", "", "", ""},
         "Start pitch is mandatory.\nEnd pitch is mandatory.\nHorizontal resolution is mandatory.\n"
         "Vertical resolution is mandatory.\nWidth is mandatory.\nHeight is mandatory.\n"},
    };
    DialogSettings settings;
    for (const Case& c : cases) {
        this->project = std::make_shared<ProjectData>();
        this->open();
        this->typeAll(c.typed);
        ModalHelper modal;
        if (c.text)
            modal.pressButton("OK");
        this->generate();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(this->frame->accepted(), c.text == nullptr) << c.typed[0];
        if (!c.text)
            continue;
        ASSERT_EQ(modal.seen().size(), 1);
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, c.text);
        EXPECT_EQ(modal.seen(0).buttons, QStringList{"OK"});
        EXPECT_EQ(this->field("startPitchField")->text(), c.typed[0]) << "the fields stay as typed";
    }
}

// The sizes are checked in inches, 1 to 100, but a refused one names its limits in the unit it
// is typed in: 2.54 to 254 in centimetres, as the placeholder shows them.
TYPED_TEST(PitchTestWidgetTest, ARefusedSizeNamesItsLimitsInItsOwnUnit) {
    struct Case {
        const char* unit;
        const char* width;
        const char* height;
        const char* text; // of the error box; none when it accepts
    };
    const Case cases[] = {
        {"inch", "0.9", "8", "Width must be between 1 and 100.\n"},
        {"inch", "100.5", "8", "Width must be between 1 and 100.\n"},
        {"inch", "10", "0.5", "Height must be between 1 and 100.\n"},
        {"inch", "10", "101", "Height must be between 1 and 100.\n"},
        {"cm", "2", "20", "Width must be between 2.54 and 254 cm.\n"},
        {"cm", "254.5", "20", "Width must be between 2.54 and 254 cm.\n"},
        {"cm", "25", "2.5", "Height must be between 2.54 and 254 cm.\n"},
        {"cm", "25", "300", "Height must be between 2.54 and 254 cm.\n"},
        {"cm", "1", "300",
         "Width must be between 2.54 and 254 cm.\nHeight must be between 2.54 and 254 cm.\n"},
        {"cm", "2.54", "254", nullptr},
        {"cm", "30", "20", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.width + " x " + c.height);
        DialogSettings settings(c.unit);
        this->project = std::make_shared<ProjectData>();
        this->open();
        this->typeAll({"40", "50", "600", "600", c.width, c.height});
        ModalHelper modal;
        if (c.text)
            modal.pressButton("OK");
        this->generate();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(this->frame->accepted(), c.text == nullptr);
        if (c.text) {
            ASSERT_EQ(modal.seen().size(), 1);
            EXPECT_EQ(modal.seen(0).text, c.text);
        }
    }
}

TYPED_TEST(PitchTestWidgetTest, AfterAUnitChangeTheNextMessageSpeaksTheNewUnit) {
    DialogSettings settings("cm");
    this->open();
    this->typeAll({"40", "50", "600", "600", "2", "20"});
    const auto generated = [this] {
        ModalHelper modal;
        modal.pressButton("OK");
        this->generate();
        return modal.seen().isEmpty() ? QString() : modal.seen(0).text;
    };
    EXPECT_EQ(generated(), "Width must be between 2.54 and 254 cm.\n");
    DialogSettings::setUnit("inch");
    EXPECT_EQ(this->field("widthField")->text(), "0.7874");
    EXPECT_EQ(generated(), "Width must be between 1 and 100.\n");
    DialogSettings::setUnit("cm");
    EXPECT_EQ(generated(), "Width must be between 2.54 and 254 cm.\n");
    EXPECT_FALSE(this->frame->accepted());
}

// Faults of Qt's own commit: a grouped number read two ways, an out-of-range one never stored.
TYPED_TEST(PitchTestWidgetTest, WhatIsShownIsWhatIsStored) {
    {
        DialogSettings settings("inch", "de_DE");
        this->open();
        type(this->field("endPitchField"), "50");
        QLineEdit* endPitch = this->field("endPitchField");
        endPitch->setText("1.000");
        endPitch->setModified(true);
        QTest::keyClick(endPitch, Qt::Key_Return);
        EXPECT_EQ(this->data()->endPitch(), "50") << "a grouped number is not stored";
        EXPECT_EQ(endPitch->text(), "50") << "and the field shows what is";
        type(endPitch, "1.000");
        EXPECT_EQ(endPitch->text(), "1000") << "the separator cannot be typed";
        EXPECT_EQ(this->data()->endPitch(), "1000");
    }
    DialogSettings settings("cm");
    this->project = std::make_shared<ProjectData>();
    this->open();
    this->typeAll({"40", "50", "600", "600", "3000", "20"});
    EXPECT_EQ(this->data()->width(), "1181.102362") << "out of the field's range, still stored";
    EXPECT_EQ(this->data()->height(), "7.874015748");
    ModalHelper modal;
    modal.pressButton("OK");
    this->generate();
    EXPECT_EQ(modal.seen(0).text, "Width must be between 2.54 and 254 cm.\n");
    EXPECT_FALSE(this->frame->accepted());

    QLineEdit* width = this->field("widthField");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "30");
    this->field("heightField")->setFocus(); // focus moves on without Return
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(width, &out);
    EXPECT_EQ(this->data()->width(), "11.81102362");
}

TYPED_TEST(PitchTestWidgetTest, WithoutAModelNothingHappens) {
    DialogSettings settings;
    auto* form = new typename TypeParam::Widget;
    DialogForm::Framed frame(form);
    type(child(*form, "startPitchField"), "40");
    child<QPushButton>(*form, "generateButton")->click();
    EXPECT_FALSE(frame.accepted());
}

namespace {

class OpticalTypeTest : public ::testing::Test {
protected:
    void open(const QString& type) {
        project->opticalPitchTest()->setType(type);
        project->setSaved(true);
        form = new OpticalPitchTestWidget;
        frame = std::make_unique<DialogForm::Framed>(form);
        form->setModel(project->opticalPitchTest());
        box = child<QComboBox>(*form, "typeComboBox");
    }
    QString stored() const { return project->opticalPitchTest()->type(); }

    DialogSettings settings;
    std::shared_ptr<ProjectData> project = std::make_shared<ProjectData>();
    OpticalPitchTestWidget* form = nullptr;
    std::unique_ptr<DialogForm::Framed> frame;
    QComboBox* box = nullptr;
};

} // namespace

TEST_F(OpticalTypeTest, TheBoxShowsTheStoredTypeAndAnEmptyOneAsColor) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* after;
        bool saved;
    };
    for (const Case& c : {Case{"BLACK_AND_WHITE", "Black and White", "BLACK_AND_WHITE", true},
                          Case{"COLOR", "Color", "COLOR", true}, Case{"", "Color", "", true},
                          Case{"color", "Color", "COLOR", false}}) {
        project = std::make_shared<ProjectData>();
        open(c.stored);
        EXPECT_EQ(box->currentText(), c.shown) << c.stored;
        EXPECT_EQ(stored(), c.after) << c.stored;
        EXPECT_EQ(project->saved(), c.saved) << c.stored;
    }
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemData(1).toString(), "BLACK_AND_WHITE");
}

TEST_F(OpticalTypeTest, AChoiceIsStoredAtOnce) {
    open("BLACK_AND_WHITE");
    box->setCurrentIndex(0);
    EXPECT_EQ(stored(), "COLOR");
    EXPECT_FALSE(project->saved());

    QTest::keyClick(box, Qt::Key_B);
    EXPECT_EQ(box->currentText(), "Black and White");
    EXPECT_EQ(stored(), "BLACK_AND_WHITE");

    project->opticalPitchTest()->setType("COLOR");
    EXPECT_EQ(box->currentIndex(), 0) << "a change of the data refreshes the box";
}
