#include "tessaloom/gui/dialogs/quiltwidget.h"

#include "tessaloom/gui/dialogs/dialogform.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/viewfiles.h"

#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using DialogForm::child;
using DialogForm::type;

// Five 800 x 600 views of a new project in an open quilt dialog.
class QuiltWidgetTest : public ::testing::Test {
protected:
    QuiltWidgetTest() {
        form = new QuiltWidget;
        frame = std::make_unique<DialogForm::Framed>(form);
        form->setModel(model);
        project->setSaved(true);
    }
    QString shown(const char* name) const { return child<QLabel>(*form, name)->text(); }
    QLineEdit* field(const char* name) const { return child(*form, name); }
    QComboBox* layoutBox() const { return child<QComboBox>(*form, "layoutComboBox"); }
    void press(const char* button) const { child<QPushButton>(*form, button)->click(); }

    DialogSettings settings;
    ViewFiles views;
    std::shared_ptr<ProjectData> project = std::make_shared<ProjectData>();
    std::shared_ptr<QuiltViewModel> model = std::make_shared<QuiltViewModel>(project->quilt(), views.list(5));
    QuiltWidget* form = nullptr;
    std::unique_ptr<DialogForm::Framed> frame;
};

} // namespace

TEST_F(QuiltWidgetTest, OpeningShowsAFreshProposal) {
    EXPECT_EQ(shown("rowsField"), "3");
    EXPECT_EQ(shown("colsField"), "2");
    EXPECT_EQ(field("blockWidthField")->text(), "800");
    EXPECT_EQ(field("blockHeightField")->text(), "600");
    EXPECT_EQ(field("blockWidthField")->placeholderText(), "20 - 1200");
    EXPECT_EQ(field("blockHeightField")->maxLength(), 10);
    EXPECT_EQ(layoutBox()->currentText(), "Bottom Up");
    ASSERT_EQ(layoutBox()->count(), 2);
    EXPECT_EQ(layoutBox()->itemText(0), "Top Down");
    EXPECT_EQ(layoutBox()->itemData(1).toInt(), QuiltLayout::BOTTOM_UP.id());
    EXPECT_TRUE(project->saved()) << "filling the box writes nothing";
}

TEST_F(QuiltWidgetTest, GenerateReportsTheValidatorsMessagesAndStaysOpen) {
    struct Case {
        const char* width;
        const char* height;
        const char* text;
    };
    for (const Case& c : {Case{"10", "600", "Block width must be between 20 and 1200 pixels.\n"},
                          Case{"", "", "Block width is mandatory.\nBlock height is mandatory.\n"}}) {
        type(field("blockWidthField"), c.width);
        type(field("blockHeightField"), c.height);
        ModalHelper modal;
        modal.pressButton("OK");
        press("generateButton");
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, c.text);
        EXPECT_FALSE(frame->accepted());
        EXPECT_EQ(field("blockWidthField")->text(), c.width);
    }
    type(field("blockWidthField"), "1200");
    type(field("blockHeightField"), "900");
    press("generateButton");
    EXPECT_TRUE(frame->accepted());
    EXPECT_EQ(model->blockWidth(), "1200");
}

TEST_F(QuiltWidgetTest, ResetRestoresTheSizesButNotTheLayout) {
    layoutBox()->setCurrentIndex(0);
    type(field("blockWidthField"), "100");
    type(field("blockHeightField"), "50");
    model->setRows(7);
    EXPECT_EQ(shown("rowsField"), "7") << "the model's signals refresh the form";
    press("resetButton");
    EXPECT_EQ(field("blockWidthField")->text(), "800");
    EXPECT_EQ(model->blockHeight(), "600");
    EXPECT_EQ(shown("rowsField"), "3");
    EXPECT_EQ(layoutBox()->currentText(), "Top Down");
    EXPECT_EQ(model->layout(), QuiltLayout::TOP_DOWN);
}

TEST_F(QuiltWidgetTest, APickedLayoutStaysInTheProjectWhenTheDialogIsCancelled) {
    layoutBox()->setCurrentIndex(layoutBox()->findText("Top Down"));
    frame->dialog()->close();
    EXPECT_FALSE(frame->accepted());
    EXPECT_EQ(project->quilt()->layout(), QuiltLayout::TOP_DOWN);
    EXPECT_FALSE(project->saved());
}

// Enter in a block field used to press "Reset", the first auto-default button after it.
TEST_F(QuiltWidgetTest, EnterInABlockFieldKeepsTheTypedSizeAndGenerates) {
    frame->dialog()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->dialog()));
    QLineEdit* width = field("blockWidthField");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "500");
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(model->blockWidth(), "500");
    EXPECT_TRUE(frame->accepted());
}

TEST(QuiltWidgetWithoutModelTest, ButtonsAndFieldsDoNothing) {
    DialogSettings settings;
    auto* form = new QuiltWidget;
    DialogForm::Framed frame(form);
    type(child(*form, "blockWidthField"), "100");
    child<QPushButton>(*form, "resetButton")->click();
    child<QPushButton>(*form, "generateButton")->click();
    child<QComboBox>(*form, "layoutComboBox")->setCurrentIndex(0);
    EXPECT_FALSE(frame.accepted());
}
