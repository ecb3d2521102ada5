/*
 * Runs SimulationDataValidator over changed copies of a valid project and compares the exact
 * messages and their order. Most rows need a readable interlaced image, so ImageFiles puts real
 * files in a temporary folder and the tests set that path on the project, either in the row's
 * change or just before validating. The tables cover the limits of each value, a locale with a
 * decimal comma, and margins that use up the page.
 */
#include "projectfixture.h"
#include "qtprinters.h"

#include "data/simulationdatavalidator.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A folder with a small PNG and a file that is no image.
struct ImageFiles {
    // Must stay the first member: members are initialised in declaration order and both paths
    // below are computed from it. The folder is deleted with this object, so the object has to
    // outlive the validation.
    QTemporaryDir dir;
    QString png = dir.filePath("out.png");
    // Named like a PNG but filled with plain text, so the "not an image" case depends on the
    // content and not on the suffix.
    QString text = dir.filePath("notes.png");

    ImageFiles() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(png);
        // The file object is local, so it is flushed and closed when the constructor ends, before
        // a validator opens the path.
        QFile file(text);
        if (file.open(QIODevice::WriteOnly))
            file.write("not an image at all\n");
    }
};

} // namespace

TEST(SimulationDataValidatorTest, MessagesInOrder) {
    const ImageFiles files;
    // Returns a change for the table. The inner lambda copies the name because it runs later,
    // inside expectMessages; other rows call it directly and then add their own edits.
    const auto withImage = [&](const QString& name) {
        return [=](ProjectData& p) { p.simulation()->setInputImageFileName(name); };
    };
    const auto validate = [&](const std::shared_ptr<ProjectData>& project) {
        if (project->simulation()->inputImageFileName() == "<keep>")
            project->simulation()->setInputImageFileName(files.png);
        SimulationDataValidator validator(project);
        return messagesOf(validator);
    };
    // Messages have a fixed order: the simulation's values, then the print's, then the image. The
    // image is checked even when a value has failed, as the last row shows. That row also refuses
    // "inf", which Qt's own conversion to double would accept.
    expectMessages(
        {
            {"valid", withImage(files.png), {}},
            {"default project",
             [](ProjectData& p) {
                 // Replaces both parts whole, since validProject has already filled them in. No
                 // refractive index message is expected because its default, 1.57, lies between 1
                 // and 2.
                 p.setPrint(std::make_shared<PrintData>());
                 p.setSimulation(std::make_shared<SimulationData>());
             },
             {"Interlacing distance is mandatory.", "Angle of view is mandatory.",
              "Optical pitch is mandatory.", "Horizontal resolution is mandatory.",
              "Vertical resolution is mandatory.", "Width is mandatory.", "Height is mandatory.",
              "No interlaced image loaded."}},
            {"missing file", withImage(files.dir.filePath("gone.png")), {"Interlaced image not found."}},
            {"not an image", withImage(files.text), {"Invalid interlaced image."}},
            {"refractive index bounds",
             [&](ProjectData& p) {
                 withImage(files.png)(p);
                 p.simulation()->setRefractiveIndex("2");
             },
             {}},
            {"refractive index above",
             [&](ProjectData& p) {
                 withImage(files.png)(p);
                 p.simulation()->setRefractiveIndex("2.01");
             },
             {"Refractive index must be between 1 and 2."}},
            {"lower bounds",
             [&](ProjectData& p) {
                 // The lower limits themselves are valid: 5, 10, 1 and 10 must produce no message.
                 withImage(files.png)(p);
                 p.simulation()->setInterlacingDistance("5");
                 p.simulation()->setAngleOfView("10");
                 p.simulation()->setRefractiveIndex("1");
                 p.print()->setHorizontalResolution("10");
             },
             {}},
            {"just below",
             [&](ProjectData& p) {
                 withImage(files.png)(p);
                 p.simulation()->setInterlacingDistance("4.99");
                 p.simulation()->setAngleOfView("9.9");
                 // A fraction is a number here and gets the range message, unlike a screenshot
                 // size, where "12.5" is refused as no number.
                 p.print()->setHorizontalResolution("9.5");
             },
             {"Interlacing distance must be between 5 and 200.", "Angle of view must be between 10 and 70.",
              "Horizontal resolution must be between 10 and 10353."}},
            {"upper bounds",
             [&](ProjectData& p) {
                 // The upper limits are valid too. Width and height share the range 0.5 to 100, so
                 // width tests its top and height its bottom.
                 withImage(files.png)(p);
                 p.simulation()->setInterlacingDistance("200");
                 p.simulation()->setAngleOfView("70");
                 p.print()->setOpticalPitch("1000");
                 p.print()->setVerticalResolution("10353");
                 p.print()->setWidth("100");
                 p.print()->setHeight("0.5");
             },
             {}},
            {"just above",
             [&](ProjectData& p) {
                 withImage(files.png)(p);
                 p.simulation()->setInterlacingDistance("200.01");
                 p.simulation()->setAngleOfView("70.5");
                 p.print()->setOpticalPitch("1000.1");
                 p.print()->setVerticalResolution("10354");
                 p.print()->setWidth("100.1");
                 // Below the minimum of 0.5, while the other values in this row exceed their
                 // maximum; both sides give the same range message.
                 p.print()->setHeight("0.4");
             },
             {"Interlacing distance must be between 5 and 200.", "Angle of view must be between 10 and 70.",
              "Optical pitch must be between 1 and 1000.",
              "Vertical resolution must be between 10 and 10353.", "Width must be between 0.5 and 100.",
              "Height must be between 0.5 and 100."}},
            {"image checked after other faults",
             [](ProjectData& p) { p.print()->setVerticalResolution("inf"); },
             {"Vertical resolution is not a number.", "No interlaced image loaded."}},
        },
        validate);
}

TEST(SimulationDataValidatorTest, DecimalCommaLocale) {
    const ImageFiles files;
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The locale affects output but not input. Values are read with a decimal point, so "80.5"
    // passes and "1,57" fails, while the bound in the message is printed as "0,5".
    expectMessages(
        {
            {"bound with comma",
             [](ProjectData& p) { p.print()->setWidth("0.25"); },
             {"Width must be between 0,5 and 100."}},
            {"comma typed",
             [](ProjectData& p) { p.simulation()->setRefractiveIndex("1,57"); },
             {"Refractive index is not a number."}},
            {"point still reads", [](ProjectData& p) { p.simulation()->setInterlacingDistance("80.5"); }, {}},
        },
        [&](const std::shared_ptr<ProjectData>& project) {
            project->simulation()->setInputImageFileName(files.png);
            SimulationDataValidator validator(project);
            return messagesOf(validator);
        });
}

TEST(SimulationDataValidatorTest, WithoutProjectStaysValid) {
    // The model is null from the start, so there are no messages of an earlier run to keep.
    SimulationDataValidator validator(nullptr);
    EXPECT_EQ(messagesOf(validator), QStringList());
}

// Only the content area is simulated when the registration is hidden: margins
// that leave none would make an empty scene (and an image scale of Wt / 0).
TEST(SimulationDataValidatorTest, HiddenRegistrationNeedsAContentArea) {
    const ImageFiles files;
    // The margin texts are captured as pointers, which is fine for the literals passed below.
    // Leaving out the last argument keeps the project's default margin position, inside the page.
    const auto margins = [](bool visible, const char* width, const char* height, bool outside = false) {
        return [=](ProjectData& p) {
            p.simulation()->setRegistrationVisible(visible);
            p.print()->setMarginWidth(width);
            p.print()->setMarginHeight(height);
            if (outside)
                p.print()->setMarginsPosition(MarginsPositionData::OUTSIDE);
        };
    };
    // The valid project is 10 wide and 8 high, and inside margins count twice. A side margin of 5
    // leaves 10 - 10 = 0, and a top margin of 4.5 leaves 8 - 9 = -1. With 4.9997 the rest is
    // 0.0006, which at a resolution of 720 is 0.432 of a pixel, still too little. Outside margins
    // do not shrink the 10 by 8 content.
    expectMessages(
        {
            {"hidden, room left", margins(false, "1", "1"), {}},
            {"hidden, left and right meet",
             margins(false, "5", "0"),
             {"Margin left/right leaves no room for the image."}},
            {"hidden, top and bottom meet",
             margins(false, "0", "4.5"),
             {"Margin top/bottom leaves no room for the image."}},
            {"hidden, content under a pixel",
             margins(false, "4.9997", "0"),
             {"Margin left/right leaves no room for the image."}},
            {"shown, the whole page is simulated", margins(true, "5", "4"), {}},
            {"hidden, outside margins add to the page", margins(false, "5", "4", true), {}},
        },
        [&](const std::shared_ptr<ProjectData>& project) {
            // Set for each row, so the image check passes and the messages that remain come from
            // the margins.
            project->simulation()->setInputImageFileName(files.png);
            SimulationDataValidator validator(project);
            return messagesOf(validator);
        });
}
