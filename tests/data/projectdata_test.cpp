/*
 * Checks how a project and its parts announce edits. Watched records the signals of the watched
 * objects in one list, and a table of FieldCase rows drives each field's setter with the held and
 * then a new value, expecting one change signal followed by a save request that passes through the
 * holders up to the project, which then counts as unsaved. The other tests look at the defaults,
 * at the lens orientation acting on the simulation's outputs, and at parts being replaced.
 */
#include "qtprinters.h"
#include "signalrecorder.h"

#include "data/projectdata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every data object of a project under one tag, and the holders its save
// request climbs through on the way to the project.
struct Watched {
    // One list for all the objects, so the order between different parts is kept too.
    SignalRecorder recorder;

    // Takes the parts the project holds at this moment; a part set later would go unrecorded.
    explicit Watched(const ProjectData& project) {
        recorder.watch(&project, "project");
        recorder.watch(project.print().get(), "print");
        recorder.watch(project.print()->image().get(), "image");
        recorder.watch(project.print()->image()->files().get(), "files");
        recorder.watch(project.simulation().get(), "simulation");
        recorder.watch(project.simulation()->screenshot().get(), "screenshot");
        recorder.watch(project.simulation()->simulationVideo().get(), "video");
        recorder.watch(project.opticalPitchTest().get(), "opticalPitchTest");
        recorder.watch(project.mechanicalPitchTest().get(), "mechanicalPitchTest");
        recorder.watch(project.stereoBase().get(), "stereoBase");
        recorder.watch(project.depthOfField().get(), "depthOfField");
        recorder.watch(project.quilt().get(), "quilt");
        recorder.watch(project.bokeh().get(), "bokeh");
    }

    // Events are written as tag, point, signal name. The result holds the names alone: for
    // "print", "print.widthChanged" becomes "widthChanged".
    QStringList of(const QString& tag) const {
        QStringList events;
        for (const QString& event : recorder.events()) {
            // The point belongs to the test, so one tag can't match another that merely begins
            // with it.
            if (event.startsWith(tag + "."))
                events.append(event.mid(tag.size() + 1));
        }
        return events;
    }
};

// Names the objects above a part, nearest first; each has to pass on one save request. An image
// edit goes through the print, a screenshot or video edit through the simulation, the rest
// straight to the project.
QStringList holdersOf(const QString& tag) {
    if (tag == "print")
        return {"project"};
    if (tag == "image")
        return {"print", "project"};
    if (tag == "screenshot" || tag == "video")
        return {"simulation", "project"};
    return {"project"};
}

struct FieldCase {
    QString name;
    QString tag;
    // Writes back the value the part already has, which must cause no signal.
    std::function<void(ProjectData&)> setHeld;
    // Writes the row's value; a second call finds it already held.
    std::function<void(ProjectData&)> setNew;
    QString changeSignal;
};

// Builds a row from a part's accessor, getter and setter. Value is deduced from both the getter
// and newValue, so the two must be exactly the same type: a bare "40" would not compile where the
// getter returns a QString. Arg is separate, so a setter may take its value by reference or by
// copy.
template <typename Part, typename Value, typename Arg>
FieldCase field(const QString& tag, std::shared_ptr<Part> (*part)(const ProjectData&),
                Value (Part::*getter)() const, void (Part::*setter)(Arg), const QString& changeSignal,
                Value newValue) {
    // The lambdas copy the function pointers and the value, since they run after this function has
    // returned.
    return {tag + "." + changeSignal, tag,
            [=](ProjectData& project) {
                // The reference outlives the temporary shared_ptr because the project still owns
                // the part.
                Part& object = *part(project);
                (object.*setter)((object.*getter)());
            },
            [=](ProjectData& project) { (part(project).get()->*setter)(newValue); }, changeSignal};
}

// Free functions of one form, so field can reach nested parts such as the image, two steps down,
// in the same way as direct ones.
std::shared_ptr<PrintData> print(const ProjectData& p) { return p.print(); }
std::shared_ptr<ImageData> image(const ProjectData& p) { return p.print()->image(); }
std::shared_ptr<SimulationData> simulation(const ProjectData& p) { return p.simulation(); }
std::shared_ptr<ScreenshotData> screenshot(const ProjectData& p) { return p.simulation()->screenshot(); }
std::shared_ptr<SimulationVideoData> video(const ProjectData& p) { return p.simulation()->simulationVideo(); }
std::shared_ptr<OpticalPitchTestData> optical(const ProjectData& p) { return p.opticalPitchTest(); }
std::shared_ptr<MechanicalPitchTestData> mechanical(const ProjectData& p) { return p.mechanicalPitchTest(); }
std::shared_ptr<StereoBaseData> stereoBase(const ProjectData& p) { return p.stereoBase(); }
std::shared_ptr<DepthOfFieldData> depthOfField(const ProjectData& p) { return p.depthOfField(); }
std::shared_ptr<QuiltData> quilt(const ProjectData& p) { return p.quilt(); }
std::shared_ptr<BokehData> bokeh(const ProjectData& p) { return p.bokeh(); }

// A new value must differ from the default of a fresh project, as "0.5" does from a curve weight
// of "1". The pitch test type goes from "COLOR" to "Color", so its comparison has to heed case.
// Horizontal lenses add no further save requests here, because the outputs of a fresh project
// already render single images.
std::vector<FieldCase> fieldCases() {
    using P = PrintData;
    using I = ImageData;
    using S = SimulationData;
    using V = SimulationVideoData;
    using O = OpticalPitchTestData;
    using M = MechanicalPitchTestData;
    return {
        field("print", print, &P::opticalPitch, &P::setOpticalPitch, "opticalPitchChanged", QString("40")),
        field("print", print, &P::mechanicalPitch, &P::setMechanicalPitch, "mechanicalPitchChanged",
              QString("41")),
        field("print", print, &P::width, &P::setWidth, "widthChanged", QString("13")),
        field("print", print, &P::height, &P::setHeight, "heightChanged", QString("10")),
        field("print", print, &P::horizontalResolution, &P::setHorizontalResolution,
              "horizontalResolutionChanged", QString("720")),
        field("print", print, &P::verticalResolution, &P::setVerticalResolution, "verticalResolutionChanged",
              QString("360")),
        field("print", print, &P::marginWidth, &P::setMarginWidth, "marginWidthChanged", QString("0.5")),
        field("print", print, &P::marginHeight, &P::setMarginHeight, "marginHeightChanged", QString("0.25")),
        field("print", print, &P::marginsPosition, &P::setMarginsPosition, "marginsPositionChanged",
              MarginsPositionData::OUTSIDE),
        field("print", print, &P::lensOrientation, &P::setLensOrientation, "lensOrientationChanged",
              LensOrientationData::HORIZONTAL),
        field("print", print, &P::rows, &P::setRows, "rowsChanged", 2),
        field("print", print, &P::cols, &P::setCols, "colsChanged", 3),
        field("image", image, &I::autoBlend, &I::setAutoBlend, "autoBlendChanged", false),
        field("image", image, &I::transitionCurveWeight, &I::setTransitionCurveWeight,
              "transitionCurveWeightChanged", QString("0.5")),
        field("image", image, &I::transitionCurveType, &I::setTransitionCurveType,
              "transitionCurveTypeChanged", TransitionType::PIECEWISE),
        field("image", image, &I::sideImagesToBlend, &I::setSideImagesToBlend, "sideImagesToBlendChanged", 1),
        field("simulation", simulation, &S::refractiveIndex, &S::setRefractiveIndex, "refractiveIndexChanged",
              QString("1.5")),
        field("simulation", simulation, &S::inputImageFileName, &S::setInputImageFileName,
              "inputImageFileNameChanged", QString("/prints/out.png")),
        field("simulation", simulation, &S::angleOfView, &S::setAngleOfView, "angleOfViewChanged",
              QString("25")),
        field("simulation", simulation, &S::interlacingDistance, &S::setInterlacingDistance,
              "interlacingDistanceChanged", QString("80")),
        field("simulation", simulation, &S::borderSize, &S::setBorderSize, "borderSizeChanged", QString("1")),
        field("simulation", simulation, &S::borderColor, &S::setBorderColor, "borderColorChanged",
              QString("#AAAAAA")),
        field("simulation", simulation, &S::backgroundColor, &S::setBackgroundColor, "backgroundColorChanged",
              QString("#111111")),
        field("simulation", simulation, &S::isRegistrationVisible, &S::setRegistrationVisible,
              "registrationVisibilityChanged", false),
        field("screenshot", screenshot, &ScreenshotData::size, &ScreenshotData::setSize, "sizeChanged",
              SizeData("", "300")),
        field("screenshot", screenshot, &ScreenshotData::renderingType, &ScreenshotData::setRenderingType,
              "renderingTypeChanged", ImageRenderingType::COLOR_ANAGLYPH),
        field("video", video, &V::format, &V::setFormat, "formatChanged", VideoFormat::MP4),
        field("video", video, &V::resolution, &V::setResolution, "resolutionChanged",
              VideoResolution::RES_360P),
        field("video", video, &V::isBackAndForthEnabled, &V::setBackAndForthEnabled,
              "backAndForthEnabledChanged", false),
        field("video", video, &V::renderingType, &V::setRenderingType, "renderingTypeChanged",
              ImageRenderingType::GRAYSCALE_ANAGLYPH),
        field("video", video, &V::isNoFlippingEnabled, &V::setNoFlippingEnabled, "noFlippingEnabledChanged",
              true),
        field("video", video, &V::isAutoFramesEnabled, &V::setAutoFramesEnabled, "autoFramesEnabledChanged",
              false),
        field("video", video, &V::frames, &V::setFrames, "framesChanged", QString("155")),
        field("opticalPitchTest", optical, &O::type, &O::setType, "typeChanged", QString("Color")),
        field("opticalPitchTest", optical, &O::startPitch, &O::setStartPitch, "startPitchChanged",
              QString("39.5")),
        field("opticalPitchTest", optical, &O::endPitch, &O::setEndPitch, "endPitchChanged", QString("40.5")),
        field("opticalPitchTest", optical, &O::width, &O::setWidth, "widthChanged", QString("4")),
        field("opticalPitchTest", optical, &O::height, &O::setHeight, "heightChanged", QString("3")),
        field("opticalPitchTest", optical, &O::horizontalResolution, &O::setHorizontalResolution,
              "horizontalResolutionChanged", QString("720")),
        field("opticalPitchTest", optical, &O::verticalResolution, &O::setVerticalResolution,
              "verticalResolutionChanged", QString("720")),
        field("mechanicalPitchTest", mechanical, &M::startPitch, &M::setStartPitch, "startPitchChanged",
              QString("39.5")),
        field("mechanicalPitchTest", mechanical, &M::endPitch, &M::setEndPitch, "endPitchChanged",
              QString("40.5")),
        field("mechanicalPitchTest", mechanical, &M::width, &M::setWidth, "widthChanged", QString("4")),
        field("mechanicalPitchTest", mechanical, &M::height, &M::setHeight, "heightChanged", QString("3")),
        field("mechanicalPitchTest", mechanical, &M::horizontalResolution, &M::setHorizontalResolution,
              "horizontalResolutionChanged", QString("720")),
        field("mechanicalPitchTest", mechanical, &M::verticalResolution, &M::setVerticalResolution,
              "verticalResolutionChanged", QString("720")),
        field("stereoBase", stereoBase, &StereoBaseData::angleOfView, &StereoBaseData::setAngleOfView,
              "angleOfViewChanged", QString("30")),
        field("stereoBase", stereoBase, &StereoBaseData::targetDistance, &StereoBaseData::setTargetDistance,
              "targetDistanceChanged", QString("120")),
        field("depthOfField", depthOfField, &DepthOfFieldData::opticalPitch,
              &DepthOfFieldData::setOpticalPitch, "opticalPitchChanged", QString("60")),
        field("depthOfField", depthOfField, &DepthOfFieldData::horizontalResolution,
              &DepthOfFieldData::setHorizontalResolution, "horizontalResolutionChanged", QString("9360")),
        field("depthOfField", depthOfField, &DepthOfFieldData::angleOfView, &DepthOfFieldData::setAngleOfView,
              "angleOfViewChanged", QString("40")),
        field("quilt", quilt, &QuiltData::layout, &QuiltData::setLayout, "layoutChanged",
              QuiltLayout::TOP_DOWN),
        field("bokeh", bokeh, &BokehData::blurAmount, &BokehData::setBlurAmount, "blurAmountChanged",
              QString("0.3")),
        field("bokeh", bokeh, &BokehData::focusPoint, &BokehData::setFocusPoint, "focusPointChanged",
              Position2DData("0.5", "0.250")),
    };
}

} // namespace

// One table over every field of every part: an unchanged value is silent, a
// change is announced once and followed by one save request that climbs to the
// project, and setting the new value again is silent.
TEST(ProjectDataTest, EveryFieldAnnouncesOnceThenRequestsSave) {
    for (const FieldCase& edit : fieldCases()) {
        SCOPED_TRACE(edit.name.toStdString());
        // A fresh project per row, so the defaults are what setHeld writes back and no earlier
        // edit is in the list.
        ProjectData project;
        // Declared after the project, so it is destroyed before the objects it watches.
        Watched watched(project);

        edit.setHeld(project);
        EXPECT_TRUE(watched.recorder.events().isEmpty())
            << watched.recorder.events().join(", ").toStdString();
        EXPECT_TRUE(project.saved());

        edit.setNew(project);
        // Both the number and the order count: listeners hear of the change before the save
        // request.
        EXPECT_EQ(watched.of(edit.tag), QStringList({edit.changeSignal, "saveRequest"}));
        // Holders emit no change signal of their own, just one save request each.
        for (const QString& holder : holdersOf(edit.tag))
            EXPECT_EQ(watched.of(holder), QStringList{"saveRequest"}) << holder.toStdString();
        EXPECT_FALSE(project.saved());

        // The events so far stay in the recorder, so silence now means the count stands still.
        const qsizetype before = watched.recorder.events().size();
        edit.setNew(project);
        // After the edit the held value is the new one, so this rewrites it through the getter.
        edit.setHeld(project);
        EXPECT_EQ(watched.recorder.events().size(), before);
    }
}

// Reads a project without any edits. These values are also the starting point of the field table,
// so changing a default may turn a row's new value into the held one and silence it.
TEST(ProjectDataTest, NewProjectCarriesDefaults) {
    const ProjectData project;
    // Saved from the start although there is no file name yet: nothing has been edited.
    EXPECT_TRUE(project.saved());
    EXPECT_TRUE(project.fileName().isEmpty());
    EXPECT_FALSE(project.creationDateTime().isValid());

    const PrintData& print = *project.print();
    // The print's sizes, pitches, resolutions and margins start as empty text, not as zero, while
    // rows and columns start at 1.
    for (const QString& text : {print.opticalPitch(), print.mechanicalPitch(), print.width(), print.height(),
                                print.horizontalResolution(), print.verticalResolution(), print.marginWidth(),
                                print.marginHeight()})
        EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(print.marginsPosition(), MarginsPositionData::INSIDE);
    EXPECT_EQ(print.lensOrientation(), LensOrientationData::VERTICAL);
    EXPECT_EQ(print.rows(), 1);
    EXPECT_EQ(print.cols(), 1);

    const ImageData& image = *print.image();
    EXPECT_TRUE(image.autoBlend());
    EXPECT_EQ(image.sideImagesToBlend(), 0);
    EXPECT_EQ(image.transitionCurveWeight(), "1");
    EXPECT_EQ(image.transitionCurveType(), TransitionType::SMOOTH);
    EXPECT_TRUE(image.files()->isEmpty());

    const SimulationData& simulation = *project.simulation();
    EXPECT_EQ(simulation.refractiveIndex(), "1.57");
    EXPECT_EQ(simulation.borderColor(), "#FFFFFF");
    EXPECT_EQ(simulation.backgroundColor(), "#000000");
    EXPECT_TRUE(simulation.isRegistrationVisible());
    EXPECT_TRUE(simulation.inputImageFileName().isEmpty());
    const SimulationVideoData& video = *simulation.simulationVideo();
    EXPECT_EQ(video.format(), VideoFormat::WEBM);
    EXPECT_EQ(video.resolution(), VideoResolution::RES_720P);
    EXPECT_EQ(video.renderingType(), ImageRenderingType::SINGLE_IMAGE);
    EXPECT_TRUE(video.isBackAndForthEnabled());
    EXPECT_FALSE(video.isNoFlippingEnabled());
    EXPECT_TRUE(video.isAutoFramesEnabled());
    EXPECT_TRUE(video.frames().isEmpty());
    EXPECT_EQ(simulation.screenshot()->size(), SizeData("", ""));
    EXPECT_EQ(simulation.screenshot()->renderingType(), ImageRenderingType::SINGLE_IMAGE);

    EXPECT_EQ(project.opticalPitchTest()->type(), "COLOR");
    EXPECT_TRUE(project.mechanicalPitchTest()->startPitch().isEmpty());
    EXPECT_EQ(project.quilt()->layout(), QuiltLayout::BOTTOM_UP);
    EXPECT_EQ(project.bokeh()->blurAmount(), "0.0");
    EXPECT_EQ(project.bokeh()->focusPoint(), Position2DData("0.5", "0.5"));
    // A default position is 0.0, 0.0, so the focus point of 0.5, 0.5 checked above has to be set
    // explicitly.
    EXPECT_EQ(Position2DData(), Position2DData("0.0", "0.0"));
}

// The video already renders a single image and stays silent; the screenshot
// changes, and its save request reaches the project before the print's own.
TEST(ProjectDataTest, HorizontalLensesTurnSimulationOutputsToSingleImages) {
    ProjectData project;
    // An anaglyph has to be in place first; with the default single image the switch would be
    // silent here as well.
    project.simulation()->screenshot()->setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    // The line before marked the project unsaved; clearing that ties the final check to the lens
    // orientation alone.
    project.setSaved(true);
    QStringList order;
    QObject::connect(project.simulation()->screenshot().get(), &ScreenshotData::renderingTypeChanged,
                     &project, [&] { order.append("screenshot"); });
    QObject::connect(&project, &ProjectData::saveRequest, &project,
                     [&] { order.append("project.saveRequest"); });
    // Qt calls slots in the order they were connected. The project's own relay was connected to
    // the print when the project was built, so it runs before this one, and "print" comes last
    // although the print emits first.
    QObject::connect(project.print().get(), &PrintData::saveRequest, &project,
                     [&] { order.append("print"); });
    QSignalSpy videoSpy(project.simulation()->simulationVideo().get(),
                        &SimulationVideoData::renderingTypeChanged);

    project.print()->setLensOrientation(LensOrientationData::HORIZONTAL);

    // The screenshot changes and its request climbs to the project, giving the first two entries;
    // the print's own request then gives the other two.
    EXPECT_EQ(order, QStringList({"screenshot", "project.saveRequest", "project.saveRequest", "print"}));
    EXPECT_EQ(videoSpy.count(), 0);
    EXPECT_EQ(project.simulation()->screenshot()->renderingType(), ImageRenderingType::SINGLE_IMAGE);
    EXPECT_FALSE(project.saved());

    // The switch is one-way: vertical lenses leave the single images in place and the earlier
    // anaglyph does not return.
    project.print()->setLensOrientation(LensOrientationData::VERTICAL);
    EXPECT_EQ(project.simulation()->screenshot()->renderingType(), ImageRenderingType::SINGLE_IMAGE);
    EXPECT_EQ(project.simulation()->simulationVideo()->renderingType(), ImageRenderingType::SINGLE_IMAGE);
}

// Parts handed in by the file reader relay like the originals; the parts they
// replaced no longer reach the project.
TEST(ProjectDataTest, ReplacedPartsRelayAndOldPartsAreCut) {
    ProjectData project;
    // Holding the old parts keeps them alive after the replacement, so they can still be edited
    // below.
    const auto oldPrint = project.print();
    const auto oldScreenshot = project.simulation()->screenshot();
    auto print = std::make_shared<PrintData>();
    auto simulation = std::make_shared<SimulationData>();
    auto screenshot = std::make_shared<ScreenshotData>();
    // Set before the project holds the part, so it counts as loaded state, not as an edit, and
    // leaves a value that horizontal lenses must change.
    screenshot->setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    simulation->setScreenshot(screenshot);
    project.setPrint(print);
    project.setSimulation(simulation);
    // Setting parts is not an edit and leaves the project saved.
    EXPECT_TRUE(project.saved());

    // Both are real changes, from an empty width and from a single image, so a relay left
    // connected would mark the project unsaved.
    oldPrint->setWidth("5");
    oldScreenshot->setRenderingType(ImageRenderingType::GRAYSCALE_ANAGLYPH);
    EXPECT_TRUE(project.saved());

    // The orientation of the new print must reach the new screenshot, though print and simulation
    // were set by separate calls.
    print->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(screenshot->renderingType(), ImageRenderingType::SINGLE_IMAGE);
    EXPECT_FALSE(project.saved());

    project.setSaved(true);
    // The longest way up: the file list, the image, the print, then the project.
    print->image()->files()->append(std::make_shared<FileData>());
    EXPECT_FALSE(project.saved());

    // A null part is ignored and the current one stays, so print() does not turn null.
    project.setPrint(nullptr);
    EXPECT_EQ(project.print(), print);
}
