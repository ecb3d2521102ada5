/*
 * Runs each set of pitch test inputs through both the mechanical and the optical validator and
 * expects the same messages from them in the same order. Inputs starts out valid, a case overrides
 * just the fields it is about, and dataFrom turns the result into either data class. Two tables of
 * cases use this, one of them under a German locale.
 */
#include "projectfixture.h"
#include "qtprinters.h"

#include "data/mechanicalpitchtestdatavalidator.h"
#include "data/opticalpitchtestdatavalidator.h"

namespace {

// The defaults form a valid set, well under the pixel limit: 10 x 720 = 7200 pixels wide.
struct Inputs {
    QString start = "39";
    QString end = "41";
    QString horizontal = "720";
    QString vertical = "720";
    QString width = "10";
    QString height = "8";
};

// Works for either data class because both offer these setters under the same names.
template <typename Data> std::shared_ptr<Data> dataFrom(const Inputs& in) {
    auto data = std::make_shared<Data>();
    data->setStartPitch(in.start);
    data->setEndPitch(in.end);
    data->setHorizontalResolution(in.horizontal);
    data->setVerticalResolution(in.vertical);
    data->setWidth(in.width);
    data->setHeight(in.height);
    return data;
}

struct Case {
    const char* name;
    Inputs inputs;
    // Compared as a whole list, so number and order count; an empty list means valid input.
    QStringList messages;
};

void expectFromBoth(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MechanicalPitchTestDataValidator mechanical(dataFrom<MechanicalPitchTestData>(c.inputs));
        OpticalPitchTestDataValidator optical(dataFrom<OpticalPitchTestData>(c.inputs));
        EXPECT_EQ(messagesOf(mechanical), c.messages);
        EXPECT_EQ(messagesOf(optical), c.messages);
    }
}

} // namespace

// Both pitch tests share their rules and texts; each case runs through both validators.
TEST(PitchTestDataValidatorTest, SameRulesForBothTests) {
    const QString wide = "Image width cannot exceed 144000 pixels.";
    const QString high = "Image height cannot exceed 144000 pixels.";
    // The range may run downward. Pixels are size times resolution: 100 x 1440 = 144000 is just
    // allowed, 100 x 1441 = 144100 is not. That check waits until the single fields pass: in the
    // last case the width comes to 200000 pixels, yet only the height of 100.5 is reported.
    expectFromBoth({
        {"valid", {}, {}},
        {"empty",
         {"", "", "", "", "", ""},
         {"Start pitch is mandatory.", "End pitch is mandatory.", "Horizontal resolution is mandatory.",
          "Vertical resolution is mandatory.", "Width is mandatory.", "Height is mandatory."}},
        {"downward range", {.start = "60", .end = "40"}, {}},
        {"pitch bounds", {.start = "1", .end = "1000"}, {}},
        {"pitches outside",
         {.start = "0.9", .end = "1000.1"},
         {"Start pitch must be between 1 and 1000.", "End pitch must be between 1 and 1000."}},
        {"size bounds", {.width = "1", .height = "100"}, {}},
        {"width below one", {.width = "0.5"}, {"Width must be between 1 and 100."}},
        {"resolution bounds", {.horizontal = "10", .vertical = "10353"}, {}},
        {"resolution below",
         {.horizontal = "5", .vertical = "5"},
         {"Horizontal resolution must be between 10 and 10353.",
          "Vertical resolution must be between 10 and 10353."}},
        {"texts",
         {.start = "forty", .height = "nan"},
         {"Start pitch is not a number.", "Height is not a number."}},
        {"at the pixel limit", {.horizontal = "1440", .width = "100"}, {}},
        {"over the pixel limit", {.horizontal = "1441", .width = "100"}, {wide}},
        {"over both ways",
         {.horizontal = "2000", .vertical = "2000", .width = "100", .height = "100"},
         {wide, high}},
        {"faults first",
         {.horizontal = "2000", .vertical = "2000", .width = "100", .height = "100.5"},
         {"Height must be between 1 and 100."}},
    });
    // Without data there is nothing to check, and the validators report no message.
    MechanicalPitchTestDataValidator noMechanical(nullptr);
    OpticalPitchTestDataValidator noOptical(nullptr);
    EXPECT_TRUE(messagesOf(noMechanical).isEmpty());
    EXPECT_TRUE(messagesOf(noOptical).isEmpty());
}

// Under a decimal comma the fields are still typed with a point.
TEST(PitchTestDataValidatorTest, DecimalCommaLocale) {
    // Stays in force for the whole test, since the texts are validated inside expectFromBoth.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    expectFromBoth({
        {"point", {.start = "39.5", .width = "9.5"}, {}},
        {"comma",
         {.start = "39,5", .width = "9,5"},
         {"Start pitch is not a number.", "Width is not a number."}},
        {"below", {.height = "0.5"}, {"Height must be between 1 and 100."}},
    });
}
