/*
 * Turns project XML into ProjectData and back, and checks the values that come out. The table
 * tests pass element text through readProject, and runReadCases requires a non-null, saved project
 * before it calls the row's own check. The two tests at the end start from a project built in
 * memory, marshal it and read it again, one through text and one straight from the document. File
 * names are resolved against the project path handed to marshal and unmarshalProject, so expected
 * paths depend on that argument.
 */
#include "qtprinters.h"

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "data/projectdataserializer.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The folder part matters most: names in the XML are taken relative to /work, so "out.png" reads
// back as "/work/out.png".
const QString projectPath = QStringLiteral("/work/p.tessaloom");

// Reads a project from the text of the elements inside "project".
std::unique_ptr<ProjectData> readProject(const QString& body) {
    // The body is pasted in unescaped, so it must be well-formed XML by itself. It may hold
    // several top-level elements, since the project element gives them their single root.
    QDomDocument document;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A malformed body is reported here, and reading still goes on.
    EXPECT_TRUE(document.setContent("<project created=\"2024-03-05T14:07:09\">" + body + "</project>"));
    return DataSerializer().unmarshalProject(document, QFile(projectPath));
}

// The marshalled element is not part of the document until it is appended; without that step the
// text would be empty. Elements that hold just text are printed with no whitespace added inside,
// so tests can search the result for a whole element.
QString writeProject(const ProjectData& project) {
    QDomDocument document;
    document.appendChild(ProjectDataSerializer().marshal(project, document, QFile(projectPath)));
    return document.toString(1);
}

// The name is a bare pointer and must outlive the run; the rows pass string literals. The check
// receives a const project, so it can inspect the result but not call its non-const setters.
struct ReadCase {
    const char* name;
    QString body;
    std::function<void(const ProjectData&)> check;
};

// A null project ends the whole table, because ASSERT returns from this helper, though the calling
// test continues after it. Failed EXPECTs, also those inside a check, let the next row run, and
// the trace names the row they belong to.
void runReadCases(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = readProject(c.body);
        ASSERT_TRUE(project);
        // Filling the fields while reading must not leave the project marked as changed, so this
        // is checked for each row and not in a test of its own.
        EXPECT_TRUE(project->saved());
        c.check(*project);
    }
}

QString printWith(const QString& inner) { return "<print>" + inner + "</print>"; }

} // namespace

TEST(ProjectDataSerializerTest, CountsAndSwitches) {
    // The text serves as both the element's content and the name of the case. The check captures
    // by value because it runs in runReadCases, after this lambda's parameters are gone.
    const auto rows = [](const char* text, int expected) {
        return ReadCase{text, printWith(QString("<rows>%1</rows>").arg(text)),
                        [=](const ProjectData& p) { EXPECT_EQ(p.print()->rows(), expected); }};
    };
    // The switch is compared exactly: "true" turns it on, while "True", "1" and " true" all read
    // as false. Counts are more lenient and accept surrounding spaces.
    const auto autoBlend = [](const char* text, bool expected) {
        return ReadCase{
            text, printWith(QString("<image><autoBlendEnabled>%1</autoBlendEnabled></image>").arg(text)),
            [=](const ProjectData& p) { EXPECT_EQ(p.print()->image()->autoBlend(), expected); }};
    };
    // Text that is no int reads as 0 and does not fail the load. That includes "2.0" and
    // 99999999999, which is above the int limit of 2147483647. Negative counts such as -2 come
    // through unchanged.
    runReadCases({
        rows("3", 3),
        rows(" 4 ", 4),
        rows("0", 0),
        rows("-2", -2),
        rows("2.5", 0),
        rows("2.0", 0),
        rows("abc", 0),
        rows("", 0),
        rows("99999999999", 0),
        autoBlend("true", true),
        autoBlend("false", false),
        autoBlend("True", false),
        autoBlend("TRUE", false),
        autoBlend("1", false),
        autoBlend("yes", false),
        autoBlend(" true", false),
        {"only rows", printWith("<rows>3</rows>"),
         [](const ProjectData& p) {
             EXPECT_EQ(p.print()->rows(), 3);
             // An absent element differs from an unreadable one: cols is missing here and stays at
             // its default of 1, whereas unreadable text in the rows cases gives 0.
             EXPECT_EQ(p.print()->cols(), 1);
             EXPECT_TRUE(p.print()->width().isEmpty());
             EXPECT_EQ(p.print()->image()->transitionCurveWeight(), "1");
             // No image element was given, yet the image and its file list exist, so callers can
             // use them without a null check after a read.
             EXPECT_TRUE(p.print()->image()->files()->isEmpty());
         }},
        {"registration off", "<simulation><registrationVisibility>no</registrationVisibility></simulation>",
         [](const ProjectData& p) { EXPECT_FALSE(p.simulation()->isRegistrationVisible()); }},
        {"registration missing", "<simulation/>",
         [](const ProjectData& p) { EXPECT_TRUE(p.simulation()->isRegistrationVisible()); }},
    });
}

TEST(ProjectDataSerializerTest, ChoicesByNameOnly) {
    // A choice that is not recognised falls back and the project still loads. In the "quilt label"
    // row the first quilt element is the one used even though its layout is unreadable: the valid
    // TOP_DOWN in the second is not consulted, and the result is BOTTOM_UP.
    runReadCases({
        {"lens name", printWith("<lensOrientation>HORIZONTAL</lensOrientation>"),
         [](const ProjectData& p) {
             EXPECT_EQ(p.print()->lensOrientation(), LensOrientationData::HORIZONTAL);
         }},
        {"lens label and case",
         printWith("<lensOrientation>Horizontal</lensOrientation><marginsPosition>outside</marginsPosition>"),
         [](const ProjectData& p) {
             // "Horizontal" differs from the accepted name in case alone, and that is enough to
             // give VERTICAL; "outside" likewise gives INSIDE.
             EXPECT_EQ(p.print()->lensOrientation(), LensOrientationData::VERTICAL);
             EXPECT_EQ(p.print()->marginsPosition(), MarginsPositionData::INSIDE);
         }},
        {"quilt", "<quilt><layout>TOP_DOWN</layout></quilt>",
         [](const ProjectData& p) { EXPECT_EQ(p.quilt()->layout(), QuiltLayout::TOP_DOWN); }},
        {"quilt label", "<quilt><layout>Top Down</layout></quilt><quilt><layout>TOP_DOWN</layout></quilt>",
         [](const ProjectData& p) { EXPECT_EQ(p.quilt()->layout(), QuiltLayout::BOTTOM_UP); }},
        {"quilt lower case", "<quilt><layout>top_down</layout></quilt>",
         [](const ProjectData& p) { EXPECT_EQ(p.quilt()->layout(), QuiltLayout::BOTTOM_UP); }},
        {"video labels",
         "<simulation><video><format>MP4</format><resolution>3840 x 2160 - 4K "
         "UHD</resolution></video></simulation>",
         [](const ProjectData& p) {
             // Both texts are refused, so the values are the fallbacks WEBM and RES_720P and not
             // the nearest match.
             EXPECT_EQ(p.simulation()->simulationVideo()->format(), VideoFormat::WEBM);
             EXPECT_EQ(p.simulation()->simulationVideo()->resolution(), VideoResolution::RES_720P);
         }},
        {"video names",
         "<simulation><video><format>PNG</format><resolution>360p</resolution></video></simulation>",
         [](const ProjectData& p) {
             // Stored names need not equal the enumerator: "PNG" stands for PNG_SEQUENCE and
             // "360p" for RES_360P, while the lens and quilt names are the same as theirs.
             // Renaming an enumerator must leave the stored name alone, or existing projects would
             // read as the fallback.
             EXPECT_EQ(p.simulation()->simulationVideo()->format(), VideoFormat::PNG_SEQUENCE);
             EXPECT_EQ(p.simulation()->simulationVideo()->resolution(), VideoResolution::RES_360P);
         }},
        {"transition", printWith("<image><transitionCurveType>PIECEWISE</transitionCurveType></image>"),
         [](const ProjectData& p) {
             EXPECT_EQ(p.print()->image()->transitionCurveType(), TransitionType::PIECEWISE);
         }},
        // The lens link reacts to later edits only.
        {"horizontal with anaglyph",
         printWith("<lensOrientation>HORIZONTAL</lensOrientation>") +
             "<simulation><screenshot><renderingType>COLOR_ANAGLYPH</renderingType></screenshot></"
             "simulation>",
         [](const ProjectData& p) {
             // The file holds a horizontal lens together with an anaglyph, and both must come
             // through as written; reading the lens must not replace the rendering type.
             EXPECT_EQ(p.simulation()->screenshot()->renderingType(), ImageRenderingType::COLOR_ANAGLYPH);
         }},
    });
}

TEST(ProjectDataSerializerTest, TextsRecordsAndStructure) {
    // Two rules are pinned by the last rows. A refractive index in the XML is ignored, so 1.4
    // leaves the value at 1.57. An input image name is joined to the project folder unless it is
    // empty, because joining an empty name would turn "no image" into a path.
    runReadCases({
        {"empty blur stays empty", "<bokeh><blurAmount></blurAmount></bokeh>",
         [](const ProjectData& p) {
             // An element that is present but empty overrides the default with empty text. The
             // next row leaves blurAmount out and gets the default "0.0".
             EXPECT_EQ(p.bokeh()->blurAmount(), "");
             EXPECT_EQ(p.bokeh()->focusPoint(), Position2DData("0.5", "0.5"));
         }},
        {"focus point with x only", "<bokeh><focusPoint><x>0.250</x></focusPoint></bokeh>",
         [](const ProjectData& p) {
             // A focus point that is present is read as a whole: the missing y becomes empty and
             // does not keep its default of "0.5". The screenshot size follows the same rule,
             // giving a width of "200" and an empty height.
             EXPECT_EQ(p.bokeh()->focusPoint(), Position2DData("0.250", ""));
             EXPECT_EQ(p.bokeh()->blurAmount(), "0.0");
         }},
        {"screenshot width only",
         "<simulation><screenshot><size><width>200</width></size></screenshot></simulation>",
         [](const ProjectData& p) { EXPECT_EQ(p.simulation()->screenshot()->size(), SizeData("200", "")); }},
        {"texts unchanged",
         "<opticalPitchTest><type>Color</type><startPitch> 39.5</startPitch></opticalPitchTest>"
         "<stereoBase><targetDistance>1,5</targetDistance></stereoBase>",
         [](const ProjectData& p) {
             EXPECT_EQ(p.opticalPitchTest()->type(), "Color");
             // Texts are kept character for character, with the leading space here and the comma
             // in "1,5" below. Judging them as numbers is left to later validation.
             EXPECT_EQ(p.opticalPitchTest()->startPitch(), " 39.5");
             EXPECT_EQ(p.stereoBase()->targetDistance(), "1,5");
         }},
        {"first duplicate wins, order free",
         printWith("<height>2</height><width>1</width><width>9</width>") +
             "<quilt/><print><width>7</width></print>",
         [](const ProjectData& p) {
             // At each level the first element of a name is used. Width 1 beats the 9 beside it,
             // and the second print element with its 7 is passed over entirely. Height standing
             // before width makes no difference.
             EXPECT_EQ(p.print()->width(), "1");
             EXPECT_EQ(p.print()->height(), "2");
         }},
        {"unknown elements ignored",
         printWith("<colour>red</colour><width>3</width>") + "<extra><width>5</width></extra>",
         [](const ProjectData& p) {
             EXPECT_EQ(p.print()->width(), "3");
             // Unknown elements are not carried along, so reading a project and writing it again
             // drops them.
             EXPECT_FALSE(writeProject(p).contains("colour"));
             EXPECT_FALSE(writeProject(p).contains("extra"));
         }},
        {"refractive index is not stored", "<simulation><refractiveIndex>1.4</refractiveIndex></simulation>",
         [](const ProjectData& p) { EXPECT_EQ(p.simulation()->refractiveIndex(), "1.57"); }},
        {"input image relative", "<simulation><inputImageFileName>out.png</inputImageFileName></simulation>",
         [](const ProjectData& p) { EXPECT_EQ(p.simulation()->inputImageFileName(), "/work/out.png"); }},
        {"input image empty", "<simulation><inputImageFileName></inputImageFileName></simulation>",
         [](const ProjectData& p) { EXPECT_EQ(p.simulation()->inputImageFileName(), ""); }},
    });
}

// Every stored field with a value other than its default survives a write and
// a read; paths under the project folder come back absolute.
TEST(ProjectDataSerializerTest, EveryFieldRoundTrips) {
    // Values differ from the defaults on purpose: a field left at its default would look right
    // even if it were neither written nor read. Give a newly stored field such a value here too.
    // The refractive index is not set because it is not stored.
    ProjectData project;
    project.setCreationDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    project.quilt()->setLayout(QuiltLayout::TOP_DOWN);
    OpticalPitchTestData& optical = *project.opticalPitchTest();
    optical.setType("BLACK_AND_WHITE");
    optical.setStartPitch("39.5");
    optical.setEndPitch("40.5");
    optical.setWidth("4");
    optical.setHeight("3");
    optical.setHorizontalResolution("720.5");
    optical.setVerticalResolution("9360");
    MechanicalPitchTestData& mechanical = *project.mechanicalPitchTest();
    mechanical.setStartPitch("59");
    mechanical.setEndPitch("61");
    mechanical.setWidth("5");
    mechanical.setHeight("2");
    mechanical.setHorizontalResolution("600");
    mechanical.setVerticalResolution("1200");
    project.stereoBase()->setAngleOfView("30");
    project.stereoBase()->setTargetDistance("120");
    project.depthOfField()->setOpticalPitch("60.1");
    project.depthOfField()->setHorizontalResolution("2400");
    project.depthOfField()->setAngleOfView("40");
    // Refers to the part the project holds at this moment. The edits below reach the project as
    // long as no setPrint call swaps in another part in between.
    PrintData& print = *project.print();
    print.setOpticalPitch("60.1");
    print.setMechanicalPitch("60.2");
    print.setHorizontalResolution("720");
    print.setVerticalResolution("360");
    print.setWidth("8.5");
    print.setHeight("11");
    print.setLensOrientation(LensOrientationData::HORIZONTAL);
    print.setMarginsPosition(MarginsPositionData::OUTSIDE);
    print.setMarginWidth("0.25");
    print.setMarginHeight("0.5");
    print.setRows(2);
    print.setCols(-3);
    ImageData& image = *print.image();
    image.setAutoBlend(false);
    image.setTransitionCurveWeight("0.85");
    image.setTransitionCurveType(TransitionType::PIECEWISE);
    image.setSideImagesToBlend(3);
    // The three entries cover a path inside the project folder, one outside it with a character
    // XML must escape, and a repeat of the first, which has to stay a separate entry.
    for (const auto& [path, enabled] : std::vector<std::pair<QString, bool>>{
             {"/work/views/1.png", true}, {"/pics/a & b.png", false}, {"/work/views/1.png", true}}) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(path);
        file->setEnabled(enabled);
        image.files()->append(file);
    }
    SimulationData& simulation = *project.simulation();
    simulation.setInputImageFileName("/work/out.png");
    simulation.setAngleOfView("25");
    simulation.setInterlacingDistance("80");
    simulation.setBorderSize("0.5");
    simulation.setBorderColor("#AAAAAA");
    simulation.setBackgroundColor("#123456");
    simulation.setRegistrationVisible(false);
    simulation.screenshot()->setSize(SizeData("200", "300"));
    // Set after the lens orientation, since the lens link reacts to edits and could otherwise
    // change a rendering type chosen earlier.
    simulation.screenshot()->setRenderingType(ImageRenderingType::GRAYSCALE_ANAGLYPH);
    SimulationVideoData& video = *simulation.simulationVideo();
    video.setFormat(VideoFormat::TIFF_SEQUENCE);
    video.setResolution(VideoResolution::RES_2160P);
    video.setBackAndForthEnabled(false);
    video.setRenderingType(ImageRenderingType::COLOR_ANAGLYPH);
    video.setNoFlippingEnabled(true);
    video.setFrames("155");
    video.setAutoFramesEnabled(false);
    project.bokeh()->setBlurAmount("0.375");
    project.bokeh()->setFocusPoint(Position2DData("0.250", "0.750"));

    const QString text = writeProject(project);
    // A path under /work loses that prefix in the text, while the one in /pics stays absolute and
    // has its ampersand escaped.
    EXPECT_TRUE(text.contains("<file enabled=\"true\">views/1.png</file>"));
    EXPECT_TRUE(text.contains("<file enabled=\"false\">/pics/a &amp; b.png</file>"));
    EXPECT_TRUE(text.contains("<inputImageFileName>out.png</inputImageFileName>"));
    EXPECT_TRUE(text.contains("<cols>-3</cols>"));

    // Parsing the printed text, not reusing the first document, makes escaping and printing part
    // of the round trip.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    const auto read = DataSerializer().unmarshalProject(document, QFile(projectPath));
    ASSERT_TRUE(read);
    // Equal texts cover the written fields at once, but do not show that each value sits in its
    // proper field, so the getters below check a selection directly.
    EXPECT_EQ(writeProject(*read), text);
    EXPECT_EQ(read->creationDateTime(), project.creationDateTime());
    EXPECT_EQ(read->print()->lensOrientation(), LensOrientationData::HORIZONTAL);
    EXPECT_EQ(read->print()->cols(), -3);
    EXPECT_EQ(read->simulation()->inputImageFileName(), "/work/out.png");
    EXPECT_EQ(read->simulation()->simulationVideo()->format(), VideoFormat::TIFF_SEQUENCE);
    EXPECT_EQ(read->bokeh()->focusPoint(), Position2DData("0.250", "0.750"));
    const FilesData& files = *read->print()->image()->files();
    // Must be an ASSERT, as the lines below index items 0 to 2.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.item(0)->filePath(), "/work/views/1.png");
    EXPECT_EQ(files.item(0)->fileName(), "1.png");
    EXPECT_EQ(files.item(1)->filePath(), "/pics/a & b.png");
    EXPECT_FALSE(files.item(1)->isEnabled());
    // Items 0 and 2 share the same path, so the id is what tells them apart after a read.
    EXPECT_NE(files.item(0)->id(), files.item(2)->id());
    EXPECT_TRUE(read->saved());
}

// A project moved with its views finds them in the new place.
TEST(ProjectDataSerializerTest, MovedProjectKeepsItsViews) {
    ProjectData project;
    auto file = std::make_shared<FileData>();
    file->setFilePath("/work/views/1.png");
    project.print()->image()->files()->append(file);
    QDomDocument document;
    document.appendChild(ProjectDataSerializer().marshal(project, document, QFile(projectPath)));
    // The view was written as "views/1.png" because it lies under /work; read against /moved it
    // becomes "/moved/views/1.png". Had the absolute path been stored, it would still point into
    // /work.
    const auto moved = DataSerializer().unmarshalProject(document, QFile("/moved/p.tessaloom"));
    EXPECT_EQ(moved->print()->image()->files()->item(0)->filePath(), "/moved/views/1.png");
}
