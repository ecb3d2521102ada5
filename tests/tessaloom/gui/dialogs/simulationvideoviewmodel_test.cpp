#include "dialogsfixture.h"

#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"
#include "tessaloom/gui/dialogs/simulationvideoviewmodelvalidator.h"

#include "common/sessionproperties.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {
const ImageRenderingType& Single = ImageRenderingType::SINGLE_IMAGE;
const ImageRenderingType& Color = ImageRenderingType::COLOR_ANAGLYPH;
const ImageRenderingType& Gray = ImageRenderingType::GRAYSCALE_ANAGLYPH;

struct Sweep {
    int frames;
    double startDegrees;
};

Sweep autoSweep(SimulationVideoViewModel& model, const ImageRenderingType& type, bool noFlipping) {
    model.setRenderingType(type);
    model.setNoFlippingEnabled(noFlipping);
    const VideoParams params = model.videoParams();
    EXPECT_EQ(params.frames(), model.autoFrames());
    return {params.frames(), degrees(params.startAngle())};
}
} // namespace

class SimulationVideoViewModelTest : public ::testing::Test {
protected:
    TemporarySettings settings;
};

TEST_F(SimulationVideoViewModelTest, ChoosesTheSweepOfTypeAndFlipping) {
    // 30 degrees seen from 20 in over 12 views: non-flipping angle 0.8 x 2 atan(w / 2).
    SimulationVideoViewModel model(videoProject("30", "20", 12, 1));
    const Sweep single = autoSweep(model, Single, false);
    EXPECT_EQ(single.frames, 60);
    EXPECT_NEAR(single.startDegrees, -14.75, 1e-9);
    const Sweep anaglyph = autoSweep(model, Color, false);
    EXPECT_EQ(anaglyph.frames, 46);
    EXPECT_NEAR(anaglyph.startDegrees, -11.25, 1e-9);

    const double t = std::tan(15.0 * RadiansPerDegree);
    const double nonFlipping = 0.8 * 2.0 * std::atan((2.0 * t - 1.5 * 4.0 * t / 12.0) / 2.0);
    const double eyes = 2.0 * std::atan(1.25 / 20.0);
    const double step = 0.5 * RadiansPerDegree;
    const Sweep singleNoFlip = autoSweep(model, Single, true);
    EXPECT_EQ(singleNoFlip.frames, static_cast<int>(std::floor(nonFlipping / step)) + 1);
    const Sweep grayNoFlip = autoSweep(model, Gray, true);
    EXPECT_EQ(grayNoFlip.frames, static_cast<int>(std::floor((nonFlipping - eyes) / step)) + 1);
    EXPECT_LT(grayNoFlip.frames, singleNoFlip.frames);
}

TEST_F(SimulationVideoViewModelTest, NoViewsLeaveOneNoFlippingFrame) {
    SimulationVideoViewModel model(videoProject("40", "20", 0));
    const Sweep single = autoSweep(model, Single, false);
    EXPECT_EQ(single.frames, 81);
    EXPECT_NEAR(single.startDegrees, -20.0, 1e-9);
    const Sweep noFlip = autoSweep(model, Single, true);
    EXPECT_EQ(noFlip.frames, 1);
    EXPECT_EQ(noFlip.startDegrees, 0.0);
    EXPECT_LT(autoSweep(model, Color, true).frames, 1);
}

TEST_F(SimulationVideoViewModelTest, FramesPerDegreeIsHeldToWhatTheOptionsOffer) {
    const struct {
        QVariant stored;
        int frames; // over 40 degrees
    } cases[] = {{1, 41}, {0, 41}, {-3, 41}, {256, 161}, {5, 161}, {4, 161}, {"3", 121}, {"x", 81}, {"", 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        settings.set(SessionProperties::Options::FRAMES_PER_DEGREE, c.stored);
        SimulationVideoViewModel model(videoProject("40", "20", 4));
        EXPECT_EQ(model.autoFrames(), c.frames);
        EXPECT_TRUE(std::isfinite(model.videoParams().startAngle()));
    }
}

TEST_F(SimulationVideoViewModelTest, AnnouncesTheAutomaticCountOnlyWhenItChanges) {
    auto project = videoProject("30", "20", 12);
    SimulationVideoViewModel model(project);
    QSignalSpy counts(&model, &SimulationVideoViewModel::autoFramesChanged);
    QSignalSpy types(&model, &SimulationVideoViewModel::renderingTypeChanged);
    model.setRenderingType(Color);
    EXPECT_EQ(counts.count(), 1);
    model.setRenderingType(Gray);
    model.setRenderingType(Color);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(types.count(), 3);
    model.setNoFlippingEnabled(true);
    EXPECT_EQ(counts.count(), 2);
    model.setNoFlippingEnabled(true);
    EXPECT_EQ(counts.count(), 2);

    // A change made past the view model is relayed and does not re-choose.
    project->simulation()->simulationVideo()->setRenderingType(Single);
    EXPECT_EQ(types.count(), 4);
    EXPECT_EQ(counts.count(), 2);
}

TEST_F(SimulationVideoViewModelTest, RelaysEveryChangeAndStoresInTheProject) {
    auto project = videoProject("30", "20", 12);
    SimulationVideoViewModel model(project);
    const SimulationVideoData& data = *project->simulation()->simulationVideo();
    QSignalSpy format(&model, &SimulationVideoViewModel::formatChanged);
    QSignalSpy resolution(&model, &SimulationVideoViewModel::resolutionChanged);
    QSignalSpy backAndForth(&model, &SimulationVideoViewModel::backAndForthEnabledChanged);
    QSignalSpy autoFrames(&model, &SimulationVideoViewModel::autoFramesEnabledChanged);
    QSignalSpy frames(&model, &SimulationVideoViewModel::framesChanged);
    QSignalSpy saves(project.get(), &ProjectData::saveRequest);
    model.setFormat(VideoFormat::MP4);
    model.setResolution(VideoResolution::RES_1080P);
    model.setBackAndForthEnabled(false);
    model.setAutoFramesEnabled(false);
    model.setFrames("12");
    model.setFrames("12");
    EXPECT_EQ(data.format().id(), VideoFormat::MP4.id());
    EXPECT_EQ(data.resolution().id(), VideoResolution::RES_1080P.id());
    EXPECT_FALSE(data.isBackAndForthEnabled());
    EXPECT_FALSE(data.isAutoFramesEnabled());
    EXPECT_EQ(data.frames(), "12");
    for (const QSignalSpy* spy : {&format, &resolution, &backAndForth, &autoFrames, &frames})
        EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(saves.count(), 5);
}

TEST_F(SimulationVideoViewModelTest, TypedFramesSpreadOverTheAutomaticRange) {
    SimulationVideoViewModel model(videoProject("30", "20", 12));
    const double start = model.videoParams().startAngle();
    model.setAutoFramesEnabled(false);
    const struct {
        QString typed;
        int frames;
        double increment;
    } cases[] = {
        {"1", 1, std::abs(2.0 * start)},
        {"2", 2, std::abs(2.0 * start)},
        {"11", 11, std::abs(2.0 * start) / 10.0},
        {"abc", 0, std::abs(2.0 * start)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        model.setFrames(c.typed);
        const VideoParams params = model.videoParams();
        EXPECT_EQ(params.frames(), c.frames);
        EXPECT_EQ(params.startAngle(), start);
        EXPECT_DOUBLE_EQ(params.angleIncrement(), c.increment);
    }
}

TEST_F(SimulationVideoViewModelTest, ValidatesTheFrameCount) {
    SimulationVideoViewModel model(videoProject("30", "20", 12));
    model.setAutoFramesEnabled(false);
    const struct {
        QString typed;
        QStringList messages;
    } cases[] = {
        {"", {"Frames is mandatory."}},
        {"2.5", {"Frames not an integer."}},
        {"abc", {"Frames not an integer."}},
        {"99999999999", {"Frames not an integer."}},
        {"0", {"Frames must be between 1 and 100."}},
        {"101", {"Frames must be between 1 and 100."}},
        {"-4", {"Frames must be between 1 and 100."}},
        {"1", {}},
        {"100", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        model.setFrames(c.typed);
        EXPECT_EQ(model.validate(), c.messages);
    }
    model.setFrames("");
    model.setAutoFramesEnabled(true);
    EXPECT_EQ(model.validate(), QStringList());
}

TEST_F(SimulationVideoViewModelTest, RefusesAnAutomaticSweepWithoutFrames) {
    const struct {
        const char* name;
        QString angle, distance;
        int views, sideImages;
        bool noFlipping;
    } cases[] = {
        {"no flipping over two views and one side image", "30", "20", 2, 1, true},
        {"an eye angle wider than the 20 degrees from 5 in", "20", "5", 12, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationVideoViewModel model(videoProject(c.angle, c.distance, c.views, c.sideImages));
        model.setNoFlippingEnabled(c.noFlipping);
        model.setRenderingType(Color);
        ASSERT_LT(model.autoFrames(), 1);
        model.setFrames("");
        EXPECT_EQ(model.validate(), QStringList{"Automatic frames must be at least 1."});
        model.setRenderingType(Single);
        EXPECT_EQ(model.validate(), QStringList());
        // Typed frames do not depend on the automatic count, and still sweep around the centre.
        model.setRenderingType(Color);
        model.setAutoFramesEnabled(false);
        model.setFrames("10");
        EXPECT_EQ(model.validate(), QStringList());
        const VideoParams typed = model.videoParams();
        EXPECT_LE(typed.startAngle(), 0.0);
        EXPECT_NEAR(typed.startAngle() + 9 * typed.angleIncrement(), -typed.startAngle(), 1e-12);
        model.setAutoFramesEnabled(true);
    }
}

TEST(SimulationVideoViewModelValidatorTest, WithoutModelKeepsItsMessages) {
    SimulationVideoViewModelValidator validator(nullptr);
    validator.validate();
    EXPECT_TRUE(validator.isValid());
    EXPECT_TRUE(validator.getErrors().title.isEmpty());
}
