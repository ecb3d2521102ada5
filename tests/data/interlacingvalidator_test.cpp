/*
 * Tests which messages the interlacing validator gives for a project. Most cases start from a
 * valid project, change a few fields and compare the complete message list, so an extra message
 * fails a case as much as a missing one. Fields are checked one by one and their messages pile up
 * in a fixed order; the pixel size of the page is looked at only when there are no other messages.
 */
#include "projectfixture.h"
#include "qtprinters.h"

#include "data/interlacingvalidator.h"

#include <gtest/gtest.h>

namespace {

// Both helpers return references into the project, so a case changes the very objects the
// validator will read. The project must already have a print and an image.
PrintData& printOf(ProjectData& project) { return *project.print(); }
ImageData& imageOf(ProjectData& project) { return *project.print()->image(); }

void runCases(const std::vector<ProjectCase>& cases) {
    // A new validator is built for each project, so no messages carry over between cases.
    expectMessages(cases, [](const std::shared_ptr<ProjectData>& project) {
        InterlacingValidator validator(project);
        return messagesOf(validator);
    });
}

// Leaves the project as it is, for the case showing that the starting project gives no messages.
// Without that, expecting a single message elsewhere would prove little.
void noChange(ProjectData&) {}

} // namespace

TEST(InterlacingValidatorTest, DefaultProjectListsEveryMissingInput) {
    InterlacingValidator validator(std::make_shared<ProjectData>());
    // Checked before the messages are fetched: a new validator counts as valid even though six
    // inputs are missing.
    EXPECT_TRUE(validator.isValid());
    EXPECT_EQ(messagesOf(validator),
              QStringList({"Optical pitch is mandatory.", "Horizontal resolution is mandatory.",
                           "Vertical resolution is mandatory.", "Width is mandatory.", "Height is mandatory.",
                           "No images loaded."}));
    EXPECT_TRUE(validator.getErrors().title.isEmpty());
}

TEST(InterlacingValidatorTest, NumberFields) {
    // An empty field is "mandatory", but one with only blanks is "not a number". Blanks around a
    // number are ignored and exponents are read, so 7.2e2 counts as 720. Words that parse as nan
    // or infinity are refused as numbers, before the range is looked at.
    runCases({
        {"valid", noChange, {}},
        {"width at both bounds",
         [](ProjectData& p) {
             // Both ends of the range are allowed: 0.5 and 100 pass, while 0.49 and 100.01 in the
             // next cases do not.
             printOf(p).setWidth("0.5");
             printOf(p).setHeight("100");
         },
         {}},
        {"width below",
         [](ProjectData& p) { printOf(p).setWidth("0.49"); },
         {"Width must be between 0.5 and 100."}},
        {"height above",
         [](ProjectData& p) { printOf(p).setHeight("100.01"); },
         {"Height must be between 0.5 and 100."}},
        {"decimal comma", [](ProjectData& p) { printOf(p).setWidth("12,5"); }, {"Width is not a number."}},
        {"height text", [](ProjectData& p) { printOf(p).setHeight("abc"); }, {"Height not a number."}},
        {"blanks around", [](ProjectData& p) { printOf(p).setOpticalPitch(" 40 "); }, {}},
        {"blanks only",
         [](ProjectData& p) { printOf(p).setOpticalPitch("   "); },
         {"Optical pitch is not a number."}},
        {"exponent", [](ProjectData& p) { printOf(p).setHorizontalResolution("7.2e2"); }, {}},
        {"nan",
         [](ProjectData& p) { printOf(p).setOpticalPitch("nan"); },
         {"Optical pitch is not a number."}},
        {"infinity", [](ProjectData& p) { printOf(p).setWidth("inf"); }, {"Width is not a number."}},
        {"resolutions at bounds",
         [](ProjectData& p) {
             // Each resolution takes one end of the range, which is allowed on both sides.
             printOf(p).setHorizontalResolution("10");
             printOf(p).setVerticalResolution("10353");
         },
         {}},
        {"resolutions outside",
         [](ProjectData& p) {
             // One value is too low and the other too high. Both are reported, so the first
             // failure does not end the checks.
             printOf(p).setHorizontalResolution("9.99");
             printOf(p).setVerticalResolution("10353.5");
         },
         {"Horizontal resolution must be between 10 and 10353.",
          "Vertical resolution must be between 10 and 10353."}},
        {"optical pitch bounds",
         [](ProjectData& p) { printOf(p).setOpticalPitch("1000.5"); },
         {"Optical pitch must be between 1 and 1000."}},
    });
}

// Equal pitches would divide by zero in the angle of the copies, so the
// mechanical pitch must be strictly greater.
TEST(InterlacingValidatorTest, MechanicalPitchOnlyWithColumns) {
    const auto columns = [](const char* mechanical, const char* optical) {
        return [=](ProjectData& p) {
            // More than one column is what brings the mechanical pitch into play. With one column
            // even the text "x" passes.
            printOf(p).setCols(2);
            printOf(p).setMechanicalPitch(mechanical);
            printOf(p).setOpticalPitch(optical);
        };
    };
    const QString greater = "Mechanical pitch must be greater than optical pitch.";
    // The pitches are compared only once the mechanical pitch is itself in range: 0.5 against 40
    // gives the range message alone. An optical pitch out of range is still compared, so 40
    // against 2000 gives two messages. An unreadable one counts as 0, and 40 is greater than 0,
    // which leaves just the message about the optical pitch.
    runCases({
        {"one column ignores it", [](ProjectData& p) { printOf(p).setMechanicalPitch("x"); }, {}},
        {"greater", columns("40.1", "40"), {}},
        {"equal", columns("40", "40"), {greater}},
        {"smaller", columns("40", "40.1"), {greater}},
        {"missing", columns("", "40"), {"Mechanical pitch is mandatory."}},
        {"text", columns("abc", "40"), {"Mechanical pitch is not a number."}},
        {"range only", columns("0.5", "40"), {"Mechanical pitch must be between 1 and 1000."}},
        {"optical out of range too",
         columns("40", "2000"),
         {"Optical pitch must be between 1 and 1000.", greater}},
        {"optical unreadable counts as 0", columns("40", "abc"), {"Optical pitch is not a number."}},
    });
}

TEST(InterlacingValidatorTest, MarginsAndCopies) {
    // The position is passed as a pointer to one of the shared constants, which outlive the
    // returned function, and is copied into the project only when the case runs.
    const auto margins = [](const char* width, const char* height, const MarginsPositionData* position) {
        return [=](ProjectData& p) {
            printOf(p).setMarginWidth(width);
            printOf(p).setMarginHeight(height);
            printOf(p).setMarginsPosition(*position);
        };
    };
    const auto* inside = &MarginsPositionData::INSIDE;
    const auto* outside = &MarginsPositionData::OUTSIDE;
    // Unlike width and height, margins may be left empty. Inside margins take space from the
    // image, so 4.9 and 3.9 still fit where 5 and 4 use it all up. Outside margins have no such
    // limit, but a negative value is refused there too.
    runCases({
        {"no margins", margins("", "", inside), {}},
        {"room left", margins("4.9", "3.9", inside), {}},
        {"zero", margins("0", "0", inside), {}},
        {"not numbers",
         margins("a", "1,5", inside),
         {"Margin left/right is not a number.", "Margin top/bottom is not a number."}},
        {"negative",
         margins("-0.1", "-1", outside),
         {"Margin left/right must not be negative.", "Margin top/bottom must not be negative."}},
        {"no room inside",
         margins("5", "4", inside),
         {"Margin left/right leaves no room for the image.",
          "Margin top/bottom leaves no room for the image."}},
        {"outside grows the page", margins("5", "4", outside), {}},
        {"rows and columns at bounds",
         [](ProjectData& p) {
             // Rows take the upper end of their range and columns the lower end.
             printOf(p).setRows(10);
             printOf(p).setCols(1);
         },
         {}},
        {"no rows", [](ProjectData& p) { printOf(p).setRows(0); }, {"Rows must be between 1 and 10."}},
        {"negative rows", [](ProjectData& p) { printOf(p).setRows(-2); }, {"Rows must be between 1 and 10."}},
        {"too many columns",
         [](ProjectData& p) {
             printOf(p).setCols(11);
             // Eleven columns also switch on the check of the mechanical pitch. A usable value
             // keeps that message out, so only the column count is reported.
             printOf(p).setMechanicalPitch("41");
         },
         {"Columns must be between 1 and 10."}},
    });
}

TEST(InterlacingValidatorTest, BlendingAndViews) {
    // The initializer list only refers to values that live until the end of the statement
    // containing the braces. The cases run within that same runCases statement, so the places are
    // still readable; a function kept for later would not have them.
    const auto disable = [](std::initializer_list<int> places) {
        return [=](ProjectData& p) {
            for (const int place : places)
                imageOf(p).files()->item(place)->setEnabled(false);
        };
    };
    const QString fewerThanHalf =
        "Side images to blend must be fewer than half the number of enabled images.";
    // The starting project has two views. Side images must be fewer than half the enabled views:
    // with two views, 1 is not below 1 and fails, with three views 1 is below 1.5 and passes. The
    // transition curve weight, unlike the margins, may not be empty.
    runCases({
        {"no side images", [](ProjectData& p) { imageOf(p).setSideImagesToBlend(0); }, {}},
        {"most side images",
         [](ProjectData& p) {
             // 199 added views make 201, and 100 is below 100.5, so the upper bound itself can be
             // tested.
             addViews(p, 199);
             imageOf(p).setSideImagesToBlend(100);
         },
         {}},
        {"too many side images",
         [](ProjectData& p) {
             // 203 views keep 101 below half, at 101.5, so the range message comes alone.
             addViews(p, 201);
             imageOf(p).setSideImagesToBlend(101);
         },
         {"Side images to blend must be between 0 and 100"}},
        {"negative side images",
         [](ProjectData& p) { imageOf(p).setSideImagesToBlend(-1); },
         {"Side images to blend must be between 0 and 100"}},
        {"side images leave no view",
         [](ProjectData& p) { imageOf(p).setSideImagesToBlend(1); },
         {fewerThanHalf}},
        {"side images leave one view",
         [](ProjectData& p) {
             addViews(p, 1);
             imageOf(p).setSideImagesToBlend(1);
         },
         {}},
        {"disabled views do not count",
         [&](ProjectData& p) {
             addViews(p, 1);
             imageOf(p).setSideImagesToBlend(1);
             // Three views with one disabled leave two that count, and one side image is no longer
             // below half of them.
             disable({0})(p);
         },
         {fewerThanHalf}},
        {"weight bounds", [](ProjectData& p) { imageOf(p).setTransitionCurveWeight("0"); }, {}},
        {"weight above",
         [](ProjectData& p) { imageOf(p).setTransitionCurveWeight("1.01"); },
         {"Transition curve weight must be between 0 and 1."}},
        {"weight negative",
         [](ProjectData& p) { imageOf(p).setTransitionCurveWeight("-1"); },
         {"Transition curve weight must be between 0 and 1."}},
        {"weight text",
         [](ProjectData& p) { imageOf(p).setTransitionCurveWeight("smooth"); },
         {"Transition curve weight is not a number."}},
        {"weight empty",
         [](ProjectData& p) { imageOf(p).setTransitionCurveWeight(""); },
         {"Transition curve weight is mandatory."}},
        {"one of two disabled", disable({1}), {}},
        {"all disabled", disable({0, 1}), {"No images enabled."}},
        {"no views", [](ProjectData& p) { imageOf(p).files()->clear(); }, {"No images loaded."}},
    });
}

// The whole page, margins included, is measured once every other field passed.
TEST(InterlacingValidatorTest, PixelLimit) {
    const auto page = [](const char* width, const char* height, const char* margin,
                         const MarginsPositionData* position) {
        // The margin goes to the width only, so the height stays the same whatever margin a case
        // uses.
        return [=](ProjectData& p) {
            // At this resolution a length of 14.4 makes exactly 144000 pixels, the largest size
            // allowed.
            printOf(p).setHorizontalResolution("10000");
            printOf(p).setVerticalResolution("10000");
            printOf(p).setWidth(width);
            printOf(p).setHeight(height);
            printOf(p).setMarginWidth(margin);
            printOf(p).setMarginsPosition(*position);
        };
    };
    const QString wide = "Total image width including margins cannot exceed 144000 pixels.";
    const QString high = "Total image height including margins cannot exceed 144000 pixels.";
    // An outside margin counts on both sides: 14 + 2 * 0.3 is 14.6, or 146000 pixels, while a
    // single side would give 143000 and pass. 14.41 gives 144100 and fails. The margin field has
    // no upper bound of its own, so 1e300 must be caught by this check.
    runCases({
        {"at the limit", page("14.4", "10", "", &MarginsPositionData::INSIDE), {}},
        {"just over", page("14.41", "10", "", &MarginsPositionData::INSIDE), {wide}},
        {"margins inside do not count", page("14.4", "10", "0.3", &MarginsPositionData::INSIDE), {}},
        {"margins outside count", page("14", "10", "0.3", &MarginsPositionData::OUTSIDE), {wide}},
        {"both ways", page("15", "15", "", &MarginsPositionData::INSIDE), {wide, high}},
        {"huge margin outside", page("10", "10", "1e300", &MarginsPositionData::OUTSIDE), {wide}},
        {"other messages first",
         [&](ProjectData& p) {
             // This page would be 1000000 pixels each way, far over the limit. Emptying the
             // optical pitch afterwards must leave that message alone, without the two about size.
             page("100", "100", "", &MarginsPositionData::INSIDE)(p);
             printOf(p).setOpticalPitch("");
         },
         {"Optical pitch is mandatory."}},
    });
}

TEST(InterlacingValidatorTest, DecimalCommaLocaleShowsBoundWithComma) {
    // A named object, so it lives until the end of the test and not just to the end of its own
    // statement.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The locale changes how a bound is shown, 0,5 instead of 0.5, but not how input is read: a
    // point is still needed and a comma is still refused.
    runCases({
        {"below minimum",
         [](ProjectData& p) { printOf(p).setWidth("0.49"); },
         {"Width must be between 0,5 and 100."}},
        {"typed with comma", [](ProjectData& p) { printOf(p).setHeight("12,5"); }, {"Height not a number."}},
        {"point still reads", [](ProjectData& p) { printOf(p).setWidth("12.5"); }, {}},
    });
}

TEST(InterlacingValidatorTest, WithoutProjectStaysValid) {
    // A null project gives no messages at all, whereas an empty ProjectData gives the full list of
    // missing inputs.
    InterlacingValidator empty(nullptr);
    EXPECT_EQ(messagesOf(empty), QStringList());
}
