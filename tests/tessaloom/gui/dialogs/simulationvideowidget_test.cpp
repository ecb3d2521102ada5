#include "dialogsfixture.h"

#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"
#include "tessaloom/gui/dialogs/simulationvideowidget.h"

#include "generatebutton.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"
#include "support/windowshot.h"

#include "common/gui/simpledialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
template <typename T> T* child(const QWidget* widget, const char* name) {
    auto* found = widget->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The widget in its dialog frame, shown, as the video action runs it.
class SimulationVideoWidgetTest : public ::testing::Test {
protected:
    void open(bool verticalLenses = true) {
        model = std::make_shared<SimulationVideoViewModel>(project);
        widget = new SimulationVideoWidget;
        widget->setRenderingTypeEnabled(verticalLenses);
        widget->setModel(model);
        dialog = new SimpleDialog(widget);
        dialog->setWindowTitle("Simulation video");
        dialog->show();
    }
    void TearDown() override {
        if (dialog)
            dialog->close();
    }
    SimulationVideoData& data() const { return *project->simulation()->simulationVideo(); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(widget, name); }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(widget, name); }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(widget, name); }
    QString multiplier() const { return child<QLabel>(widget, "multiplierLabel")->text(); }
    QWidget* page() const { return child<QStackedWidget>(widget, "framesStackedWidget")->currentWidget(); }
    void choose(const char* name, const QString& text) const {
        QComboBox* box = combo(name);
        box->setCurrentIndex(box->findText(text));
    }
    QPushButton* generateButton() const { return child<QPushButton>(widget, "generateButton"); }

    TemporarySettings settings;
    std::shared_ptr<ProjectData> project = videoProject("30", "20", 12);
    std::shared_ptr<SimulationVideoViewModel> model;
    SimulationVideoWidget* widget = nullptr;
    QPointer<SimpleDialog> dialog;
};
} // namespace

TEST_F(SimulationVideoWidgetTest, ShowsTheProjectSettings) {
    data().setFormat(VideoFormat::PNG_SEQUENCE);
    data().setResolution(VideoResolution::RES_1080P);
    data().setNoFlippingEnabled(true);
    data().setAutoFramesEnabled(false);
    data().setFrames("24");
    open();
    EXPECT_EQ(combo("formatComboBox")->currentText(), "PNG Sequence");
    EXPECT_EQ(combo("resolutionComboBox")->currentText(), "1920 x 1080 - FHD");
    EXPECT_EQ(combo("renderingTypeComboBox")->currentText(), "Single Image");
    EXPECT_EQ(combo("formatComboBox")->count(), 5);
    EXPECT_EQ(combo("resolutionComboBox")->count(), 5);
    EXPECT_EQ(combo("renderingTypeComboBox")->count(), 3);
    EXPECT_TRUE(check("noFlipCheckBox")->isChecked());
    EXPECT_FALSE(check("autoFramesCheckBox")->isChecked());
    EXPECT_EQ(page()->objectName(), "framesPage");
    EXPECT_EQ(field("framesField")->text(), "24");
    EXPECT_EQ(field("autoFramesField")->text(), QString::number(model->autoFrames()));
    EXPECT_TRUE(field("autoFramesField")->isReadOnly());
    EXPECT_EQ(field("framesField")->placeholderText(), "1 - 100");
    EXPECT_EQ(field("framesField")->maxLength(), 3);
}

TEST_F(SimulationVideoWidgetTest, OnlyVideosPlayBackAndForth) {
    open();
    const struct {
        const char* format;
        bool checked;
        bool enabled;
        const char* multiplier;
    } cases[] = {
        {"JPEG Sequence", true, false, "x 1"},  {"PNG Sequence", true, false, "x 1"},
        {"TIFF Sequence", true, false, "x 1"},  {"MP4 + H.264", true, true, "x 2"},
        {"WebM + VP8", true, true, "x 2"},      {"WebM + VP8", false, true, "x 1"},
        {"TIFF Sequence", false, false, "x 1"}, {"MP4 + H.264", false, true, "x 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.checked ? " checked" : " unchecked"));
        choose("formatComboBox", c.format);
        check("backAndForthCheckBox")->setChecked(c.checked);
        EXPECT_EQ(data().format().label(), c.format);
        EXPECT_EQ(data().isBackAndForthEnabled(), c.checked);
        EXPECT_EQ(check("backAndForthCheckBox")->isEnabled(), c.enabled);
        EXPECT_EQ(multiplier(), c.multiplier);
    }
}

TEST_F(SimulationVideoWidgetTest, AutoSwapsTheFramesPage) {
    open();
    EXPECT_EQ(page()->objectName(), "autoFramesPage");
    EXPECT_EQ(field("autoFramesField")->text(), "60");
    check("autoFramesCheckBox")->click();
    EXPECT_FALSE(data().isAutoFramesEnabled());
    EXPECT_EQ(page()->objectName(), "framesPage");
    QTest::keyClicks(field("framesField"), "48");
    EXPECT_EQ(data().frames(), "48");
    check("autoFramesCheckBox")->click();
    EXPECT_EQ(page()->objectName(), "autoFramesPage");
    // A change that reaches the data another way shows too.
    data().setAutoFramesEnabled(false);
    EXPECT_EQ(page()->objectName(), "framesPage");
}

TEST_F(SimulationVideoWidgetTest, TheAutomaticCountFollowsTypeAndFlipping) {
    open();
    QLineEdit* count = field("autoFramesField");
    choose("renderingTypeComboBox", "Color Anaglyph");
    EXPECT_EQ(count->text(), "46");
    QSignalSpy counts(model.get(), &SimulationVideoViewModel::autoFramesChanged);
    choose("renderingTypeComboBox", "Grayscale Anaglyph");
    EXPECT_EQ(counts.count(), 0);
    check("noFlipCheckBox")->click();
    EXPECT_EQ(count->text(), QString::number(model->autoFrames()));
    EXPECT_LT(model->autoFrames(), 46);
    choose("renderingTypeComboBox", "Single Image");
    EXPECT_EQ(count->text(), QString::number(model->autoFrames()));
}

TEST_F(SimulationVideoWidgetTest, GenerateChecksTheTypedFrames) {
    open();
    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    check("autoFramesCheckBox")->click();
    QTest::keyClicks(field("framesField"), "150");
    EXPECT_EQ(field("framesField")->text(), "150");
    EXPECT_EQ(GenerateButton::pressExpectingError(generateButton()), "Frames must be between 1 and 100.\n");
    EXPECT_TRUE(dialog && dialog->isVisible());
    field("framesField")->clear();
    EXPECT_EQ(GenerateButton::pressExpectingError(generateButton()), "Frames is mandatory.\n");
    QTest::keyClicks(field("framesField"), "100");
    GenerateButton::pressExpectingNoError(generateButton());
    EXPECT_EQ(accepted.count(), 1);
    const VideoParams params = model->videoParams();
    EXPECT_EQ(params.frames(), 100);
    EXPECT_NEAR(degrees(params.startAngle()), -14.75, 1e-9);
}

TEST_F(SimulationVideoWidgetTest, WithAutoGenerateIgnoresTheTypedText) {
    data().setFrames("abc");
    open();
    QSignalSpy accepted(dialog.data(), &QDialog::accepted);
    GenerateButton::pressExpectingNoError(generateButton());
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(model->videoParams().frames(), 60);
}

TEST_F(SimulationVideoWidgetTest, GenerateRefusesAnAutomaticSweepWithoutFrames) {
    project = videoProject("20", "5", 12);
    open();
    choose("renderingTypeComboBox", "Color Anaglyph");
    ASSERT_LT(model->autoFrames(), 1);
    EXPECT_EQ(field("autoFramesField")->text(), QString::number(model->autoFrames()));
    EXPECT_EQ(GenerateButton::pressExpectingError(generateButton()),
              "Automatic frames must be at least 1.\n");
    EXPECT_TRUE(dialog && dialog->isVisible());
}

TEST_F(SimulationVideoWidgetTest, HorizontalLensesHideTheTypeAndRenderSingleImages) {
    data().setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    open(false);
    EXPECT_TRUE(combo("renderingTypeComboBox")->isHidden());
    EXPECT_TRUE(child<QLabel>(widget, "renderingTypeLabel")->isHidden());
    EXPECT_EQ(data().renderingType().id(), ImageRenderingType::SINGLE_IMAGE.id());
    EXPECT_EQ(model->autoFrames(), 60);
    EXPECT_EQ(field("autoFramesField")->text(), "60");

    widget->setRenderingTypeEnabled(true);
    EXPECT_FALSE(combo("renderingTypeComboBox")->isHidden());
    EXPECT_FALSE(check("noFlipCheckBox")->isHidden());
}

TEST_F(SimulationVideoWidgetTest, EditsStayInTheProjectAfterCancel) {
    open();
    choose("formatComboBox", "MP4 + H.264");
    choose("resolutionComboBox", "640 x 360 - nHD");
    check("backAndForthCheckBox")->click();
    check("noFlipCheckBox")->click();
    check("autoFramesCheckBox")->click();
    QTest::keyClicks(field("framesField"), "12");
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    dialog->close();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(data().format().id(), VideoFormat::MP4.id());
    EXPECT_EQ(data().resolution().id(), VideoResolution::RES_360P.id());
    EXPECT_FALSE(data().isBackAndForthEnabled());
    EXPECT_TRUE(data().isNoFlippingEnabled());
    EXPECT_FALSE(data().isAutoFramesEnabled());
    EXPECT_EQ(data().frames(), "12");
}

TEST_F(SimulationVideoWidgetTest, SettingTheModelAgainConnectsOnce) {
    open();
    widget->setModel(model);
    auto other = std::make_shared<SimulationVideoViewModel>(videoProject("40", "20", 12));
    widget->setModel(other);
    EXPECT_EQ(field("autoFramesField")->text(), "81");
    model->setFormat(VideoFormat::TIFF_SEQUENCE);
    EXPECT_EQ(combo("formatComboBox")->currentText(), "WebM + VP8");
    other->setFormat(VideoFormat::JPEG_SEQUENCE);
    EXPECT_EQ(combo("formatComboBox")->currentText(), "JPEG Sequence");
}

TEST_F(SimulationVideoWidgetTest, Screenshot) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    for (const auto& [vertical, name] : {std::pair{true, "vertical"}, std::pair{false, "horizontal"}}) {
        open(vertical);
        EXPECT_FALSE(WindowShot::save(dialog, QString("simulation-video-%1").arg(name)).isEmpty());
        dialog->close();
    }
}
