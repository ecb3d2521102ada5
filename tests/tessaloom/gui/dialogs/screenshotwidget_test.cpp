#include "generatebutton.h"

#include "tessaloom/gui/dialogs/screenshotwidget.h"

#include "support/qtprinters.h"
#include "support/windowshot.h"

#include "common/gui/simpledialog.h"
#include "data/screenshotdata.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

static void PrintTo(const SizeData& size, std::ostream* out) {
    *out << size.width().toStdString() << " x " << size.height().toStdString();
}

namespace {
template <typename T> T* child(const QWidget* widget, const char* name) {
    auto* found = widget->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ScreenshotWidgetTest : public ::testing::Test {
protected:
    void open(bool verticalLenses = true) {
        widget = new ScreenshotWidget;
        widget->setRenderingTypeEnabled(verticalLenses);
        widget->setModel(data);
        dialog = new SimpleDialog(widget);
        dialog->setWindowTitle("Screenshot");
        dialog->show();
    }
    void TearDown() override {
        if (dialog)
            dialog->close();
    }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(widget, name); }
    QComboBox* typeBox() const { return child<QComboBox>(widget, "renderingTypeComboBox"); }
    QPushButton* generateButton() const { return child<QPushButton>(widget, "generateButton"); }
    // Types the text into the field, replacing what it held, and ends the edit.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }

    std::shared_ptr<ScreenshotData> data = std::make_shared<ScreenshotData>();
    ScreenshotWidget* widget = nullptr;
    QPointer<SimpleDialog> dialog;
};
} // namespace

TEST_F(ScreenshotWidgetTest, ShowsTheStoredSizeAndType) {
    data->setSize(SizeData("1920", "1080"));
    data->setRenderingType(ImageRenderingType::GRAYSCALE_ANAGLYPH);
    open();
    EXPECT_EQ(field("widthField")->text(), "1920");
    EXPECT_EQ(field("heightField")->text(), "1080");
    EXPECT_EQ(typeBox()->currentText(), "Grayscale Anaglyph");
    EXPECT_EQ(field("widthField")->placeholderText(), "1 - 4000");
    EXPECT_EQ(field("heightField")->maxLength(), 10);

    data->setSize(SizeData("800", "600"));
    EXPECT_EQ(field("widthField")->text(), "800");
    EXPECT_EQ(field("heightField")->text(), "600");
    data->setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    EXPECT_EQ(typeBox()->currentText(), "Color Anaglyph");
    typeBox()->setCurrentIndex(typeBox()->findText("Single Image"));
    EXPECT_EQ(data->renderingType().id(), ImageRenderingType::SINGLE_IMAGE.id());
}

TEST_F(ScreenshotWidgetTest, EditingOneSideKeepsTheOther) {
    data->setSize(SizeData("640", "480"));
    open();
    type(field("widthField"), "1024");
    EXPECT_EQ(data->size(), SizeData("1024", "480"));
    type(field("heightField"), "768");
    EXPECT_EQ(data->size(), SizeData("1024", "768"));
    // Another road changes the height: a width edit keeps that height, not the field's old text.
    data->setSize(SizeData("1024", "700"));
    type(field("widthField"), "800");
    EXPECT_EQ(data->size(), SizeData("800", "700"));
}

TEST_F(ScreenshotWidgetTest, GenerateListsEveryFaultAndStaysOpen) {
    open();
    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    const struct {
        QString width, height, message;
    } cases[] = {
        {"", "", "Width is mandatory.\nHeight is mandatory.\n"},
        {"5000", "480", "Width must be between 1 and 4000 pixels.\n"},
        {"0", "480", "Width must be between 1 and 4000 pixels.\n"},
        {"640", "0", "Height must be between 1 and 4000 pixels.\n"},
        {"9999", "", "Width must be between 1 and 4000 pixels.\nHeight is mandatory.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.width + " x " + c.height).toStdString());
        type(field("widthField"), c.width);
        type(field("heightField"), c.height);
        EXPECT_EQ(GenerateButton::pressExpectingError(generateButton()), c.message);
        EXPECT_TRUE(dialog && dialog->isVisible());
    }
    EXPECT_EQ(accepted.count(), 0);
    type(field("widthField"), "4000");
    type(field("heightField"), "1");
    GenerateButton::pressExpectingNoError(generateButton());
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(ScreenshotWidgetTest, TheFieldsTakeOnlyDigitsUpTo9999) {
    open();
    QLineEdit* width = field("widthField");
    QTest::keyClicks(width, "12a-3.4");
    EXPECT_EQ(width->text(), "1234");
    QTest::keyClicks(width, "5");
    EXPECT_EQ(width->text(), "1234");
}

TEST_F(ScreenshotWidgetTest, HorizontalLensesHideTheTypeAndRenderSingleImages) {
    data->setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    open(false);
    EXPECT_TRUE(typeBox()->isHidden());
    EXPECT_TRUE(child<QLabel>(widget, "renderingTypeLabel")->isHidden());
    EXPECT_EQ(data->renderingType().id(), ImageRenderingType::SINGLE_IMAGE.id());
    EXPECT_EQ(typeBox()->currentText(), "Single Image");
}

TEST_F(ScreenshotWidgetTest, EditsStayAfterCancelAndTheOldModelIsLetGo) {
    open();
    type(field("widthField"), "320");
    dialog->close();
    EXPECT_EQ(data->size(), SizeData("320", ""));

    auto other = std::make_shared<ScreenshotData>();
    ScreenshotWidget alone;
    alone.setModel(data);
    alone.setModel(other);
    data->setSize(SizeData("1", "2"));
    EXPECT_EQ(alone.findChild<QLineEdit*>("widthField")->text(), "");
}

TEST_F(ScreenshotWidgetTest, Screenshot) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    data->setSize(SizeData("1920", "1080"));
    for (const auto& [vertical, name] : {std::pair{true, "vertical"}, std::pair{false, "horizontal"}}) {
        open(vertical);
        EXPECT_FALSE(WindowShot::save(dialog, QString("screenshot-%1").arg(name)).isEmpty());
        dialog->close();
    }
}
