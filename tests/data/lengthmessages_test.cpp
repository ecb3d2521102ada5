/*
 * Checks that range errors on length fields name their limits in the unit the session setting
 * holds, while the values and the check itself stay in inches. A table gives each field its form's
 * validation function, a setter, the limits and both expected texts. The fixture builds a new
 * valid project, changes one length and validates it, so the message expected is the only one
 * returned. A UnitSetting must be alive while validating, because the validators' texts depend on
 * the shared settings.
 */
#include "projectfixture.h"
#include "qtprinters.h"

#include "data/bandingstoolvalidator.h"
#include "data/defaultimagefiltervalidator.h"
#include "data/depthtoolvalidator.h"
#include "data/interlacingvalidator.h"
#include "data/lengthmessages.h"
#include "data/lengthunitdata.h"
#include "data/mechanicalpitchtestdatavalidator.h"
#include "data/opticalpitchtestdatavalidator.h"
#include "data/simulationdatavalidator.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "support/testenvironment.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// The setting "length-unit" for the lifetime of the guard; inches afterwards.
class UnitSetting final {
public:
    // The settings are shared by the whole process, so they are set up only when no instance
    // exists yet, and later guards reuse them.
    explicit UnitSetting(const QString& unit) {
        if (!SessionSettings::instance())
            SessionSettings::init(TestEnvironment::root() + "/length-messages-settings.ini");
        set(unit);
    }
    // Writes inches rather than the value found at construction: once a nested guard ends, the
    // outer one would be in inches too.
    ~UnitSetting() { set("inch"); }
    // A copy would reset the unit when it is destroyed, while the first guard is still in use.
    UnitSetting(const UnitSetting&) = delete;
    UnitSetting& operator=(const UnitSetting&) = delete;

    // Static, so a test can switch units midway and leave the reset to its guard.
    static void set(const QString& unit) {
        SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, unit);
    }
};

using Validate = std::function<QStringList(const std::shared_ptr<ProjectData>&)>;
using SetLength = std::function<void(ProjectData&, const QString&)>;

template <typename V> QStringList validatePrint(const std::shared_ptr<ProjectData>& project) {
    V validator;
    validator.setModel(project->print());
    return messagesOf(validator);
}

// This validator takes the whole project, unlike the print validators, since its fields lie in
// both the simulation and the print.
QStringList validateDepthTool(const std::shared_ptr<ProjectData>& project) {
    DepthToolValidator validator;
    validator.setModel(project);
    return messagesOf(validator);
}

template <typename V> QStringList validateProject(const std::shared_ptr<ProjectData>& project) {
    V validator(project);
    return messagesOf(validator);
}

// Takes the project's accessor for one of the pitch tests and returns a check that calls it on the
// project passed in later. The part is fetched at that moment, so one Validate serves every
// project the fixture builds.
template <typename V, typename Data> Validate validatePitchTest(std::shared_ptr<Data> (ProjectData::*part)()
                                                                    const) {
    return [part](const std::shared_ptr<ProjectData>& project) {
        V validator((*project.*part)());
        return messagesOf(validator);
    };
}

// Valid inputs for both pitch tests; the print's own fields stay as validProject sets them.
template <typename Data> void fillPitchTest(Data& data) {
    data.setStartPitch("39");
    data.setEndPitch("41");
    // Low enough that no row trips the pixel limit: even at a width of 100 the image has 100 x 720
    // = 72000 pixels, under the 144000 the pitch test validators allow, so only the range message
    // can appear.
    data.setHorizontalResolution("720");
    data.setVerticalResolution("720");
    data.setWidth("10");
    data.setHeight("8");
}

void printWidth(ProjectData& p, const QString& inches) { p.print()->setWidth(inches); }
void printHeight(ProjectData& p, const QString& inches) { p.print()->setHeight(inches); }
void distance(ProjectData& p, const QString& inches) { p.simulation()->setInterlacingDistance(inches); }
// Turns the lenses horizontal before setting the height; the bandings row for the height uses this
// setter, where the other print heights keep the orientation of validProject.
void acrossHeight(ProjectData& p, const QString& inches) {
    p.print()->setLensOrientation(LensOrientationData::HORIZONTAL);
    p.print()->setHeight(inches);
}
void mechanicalWidth(ProjectData& p, const QString& inches) { p.mechanicalPitchTest()->setWidth(inches); }
void mechanicalHeight(ProjectData& p, const QString& inches) { p.mechanicalPitchTest()->setHeight(inches); }
void opticalWidth(ProjectData& p, const QString& inches) { p.opticalPitchTest()->setWidth(inches); }
void opticalHeight(ProjectData& p, const QString& inches) { p.opticalPitchTest()->setHeight(inches); }

// One length field of one form: its range in inches and the range message in
// inches (the text of before) and in centimetres (the limits times 2.54,
// written as the field's placeholder writes them).
struct LengthField {
    const char* form;
    Validate validate;
    SetLength set;
    double minimum;
    double maximum;
    const char* inches;
    const char* centimetres;
};

// The first and last rows are picked by position in the locale test, so they must stay the print
// width, from 0.5, and the pitch test height, from 1.
std::vector<LengthField> lengthFields() {
    const Validate interlacing = validateProject<InterlacingValidator>;
    const Validate filter = validatePrint<DefaultImageFilterValidator>;
    const Validate bandings = validatePrint<BandingsToolValidator>;
    const Validate simulation = validateProject<SimulationDataValidator>;
    const Validate mechanical =
        validatePitchTest<MechanicalPitchTestDataValidator>(&ProjectData::mechanicalPitchTest);
    const Validate optical = validatePitchTest<OpticalPitchTestDataValidator>(&ProjectData::opticalPitchTest);
    const char* printWidthInches = "Width must be between 0.5 and 100.";
    const char* printWidthCm = "Width must be between 1.27 and 254 cm.";
    const char* printHeightInches = "Height must be between 0.5 and 100.";
    const char* printHeightCm = "Height must be between 1.27 and 254 cm.";
    const char* distanceInches = "Interlacing distance must be between 5 and 200.";
    const char* distanceCm = "Interlacing distance must be between 12.7 and 508 cm.";
    const char* testWidthInches = "Width must be between 1 and 100.";
    const char* testWidthCm = "Width must be between 2.54 and 254 cm.";
    const char* testHeightInches = "Height must be between 1 and 100.";
    const char* testHeightCm = "Height must be between 2.54 and 254 cm.";
    return {
        {"interlacing", interlacing, printWidth, 0.5, 100, printWidthInches, printWidthCm},
        {"interlacing", interlacing, printHeight, 0.5, 100, printHeightInches, printHeightCm},
        {"margins preview", filter, printWidth, 0.5, 100, printWidthInches, printWidthCm},
        {"margins preview", filter, printHeight, 0.5, 100, printHeightInches, printHeightCm},
        {"bandings", bandings, printWidth, 0.5, 100, printWidthInches, printWidthCm},
        {"bandings", bandings, acrossHeight, 0.5, 100, printHeightInches, printHeightCm},
        {"depth tool", validateDepthTool, distance, 5, 200, distanceInches, distanceCm},
        {"depth tool", validateDepthTool, printWidth, 0.5, 100, printWidthInches, printWidthCm},
        {"depth tool", validateDepthTool, printHeight, 0.5, 100, printHeightInches, printHeightCm},
        {"simulation", simulation, distance, 5, 200, distanceInches, distanceCm},
        {"simulation", simulation, printWidth, 0.5, 100, printWidthInches, printWidthCm},
        {"simulation", simulation, printHeight, 0.5, 100, printHeightInches, printHeightCm},
        {"mechanical pitch test", mechanical, mechanicalWidth, 1, 100, testWidthInches, testWidthCm},
        {"mechanical pitch test", mechanical, mechanicalHeight, 1, 100, testHeightInches, testHeightCm},
        {"optical pitch test", optical, opticalWidth, 1, 100, testWidthInches, testWidthCm},
        {"optical pitch test", optical, opticalHeight, 1, 100, testHeightInches, testHeightCm},
    };
}

// Every form valid: validProject, an interlaced image for the simulation and both pitch tests filled.
class LengthMessagesTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the path is ready; save takes the PNG
    // format from the file name's suffix.
    LengthMessagesTest() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(m_interlaced);
    }

    // A new project per call keeps one row's change out of the next.
    std::shared_ptr<ProjectData> project() const {
        auto project = validProject();
        project->simulation()->setInputImageFileName(m_interlaced);
        fillPitchTest(*project->mechanicalPitchTest());
        fillPitchTest(*project->opticalPitchTest());
        return project;
    }

    QStringList messagesWith(const LengthField& field, double inches) const {
        const auto changed = project();
        // QString::number writes a point in any locale, as the validators expect. Ten significant
        // digits hide binary noise, so 0.5 - 0.01 arrives as 0.49, and keep enough of 30 / 2.54 =
        // 11.81102362.
        field.set(*changed, QString::number(inches, 'g', 10));
        return field.validate(changed);
    }

private:
    // Has to precede m_interlaced, whose initialiser asks it for a path; its destructor removes
    // the directory with the image.
    QTemporaryDir m_dir;
    QString m_interlaced = m_dir.filePath("interlaced.png");
};

} // namespace

// Tries each field in both units a hundredth of an inch outside either limit and exactly on it.
// For a print width that is 0.49 and 100.01, each giving one message, and 0.5 and 100, giving
// none.
TEST_F(LengthMessagesTest, EachLengthNamesItsLimitsInTheUnitOfItsField) {
    for (const LengthField& field : lengthFields()) {
        for (const char* unit : {"inch", "cm"}) {
            SCOPED_TRACE(std::string(field.form) + ", " + field.inches + ", " + unit);
            const UnitSetting setting(unit);
            // Wrapped in a QString because == on two C strings would compare addresses.
            const QString expected = QString(unit) == "cm" ? field.centimetres : field.inches;
            EXPECT_EQ(messagesWith(field, field.minimum - 0.01), QStringList{expected}) << "below";
            EXPECT_EQ(messagesWith(field, field.maximum + 0.01), QStringList{expected}) << "above";
            EXPECT_EQ(messagesWith(field, field.minimum), QStringList()) << "both bounds pass";
            EXPECT_EQ(messagesWith(field, field.maximum), QStringList());
        }
    }
}

// The check itself stays in inches: 30 cm lies inside every range, 2 cm only inside the print's.
TEST_F(LengthMessagesTest, InCentimetresTheRangeItselfIsUnchanged) {
    const UnitSetting setting("cm");
    for (const LengthField& field : lengthFields()) {
        SCOPED_TRACE(std::string(field.form) + ", " + field.inches);
        // 30 / 2.54 is about 11.81 inches, above the largest minimum, 5, and below the smallest
        // maximum, 100.
        EXPECT_EQ(messagesWith(field, LengthUnitData::CM.toInches(30)), QStringList());
        // 2 / 2.54 is about 0.7874 inches: enough for a minimum of 0.5, too little for 1 or 5.
        const bool twoCentimetresPass = field.minimum < 0.787;
        EXPECT_EQ(messagesWith(field, LengthUnitData::CM.toInches(2)).isEmpty(), twoCentimetresPass);
    }
}

TEST_F(LengthMessagesTest, TheLimitsTakeTheLocalesDecimalPoint) {
    const UnitSetting setting("cm");
    // Only the limits in the text follow the locale: messagesWith still writes the value itself
    // with a point.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<LengthField> fields = lengthFields();
    EXPECT_EQ(messagesWith(fields.front(), 0.49), QStringList{"Width must be between 1,27 and 254 cm."});
    EXPECT_EQ(messagesWith(fields.back(), 101), QStringList{"Height must be between 2,54 and 254 cm."});
}

// A held validator speaks the unit of the moment it validates, as the fields' placeholders do.
TEST_F(LengthMessagesTest, AUnitChangeShowsAtTheNextValidation) {
    const UnitSetting setting("inch");
    const auto changed = project();
    // Below the 0.5 minimum, so each validation yields the range message and only its unit can
    // differ.
    changed->print()->setWidth("0.4");
    DefaultImageFilterValidator validator;
    validator.setModel(changed->print());
    EXPECT_EQ(messagesOf(validator), QStringList{"Width must be between 0.5 and 100."});
    UnitSetting::set("cm");
    // getErrors returns what the last validation stored, so changing the setting alone leaves the
    // inch text in place.
    EXPECT_EQ(validator.getErrors().messages, QStringList{"Width must be between 0.5 and 100."})
        << "until the next validation";
    EXPECT_EQ(messagesOf(validator), QStringList{"Width must be between 1.27 and 254 cm."});
    UnitSetting::set("inch");
    EXPECT_EQ(messagesOf(validator), QStringList{"Width must be between 0.5 and 100."});
}

// Calls range directly, with the unit given or, for a default LengthMessages, taken from the
// setting. In inches the validator's own text comes back untouched; in centimetres the template
// receives both limits and the unit: 0.5 x 2.54 = 1.27 and 100 x 2.54 = 254.
TEST(LengthMessages, InchesKeepTheValidatorsTextAndAnUnknownUnitIsInches) {
    const QString inchText = "Width must be between 0.5 and 100.";
    const QString unitText = "Width must be between %1 and %2 %3.";
    EXPECT_EQ(LengthMessages(LengthUnitData::INCH).range(0.5, 100, inchText, unitText), inchText);
    EXPECT_EQ(LengthMessages(LengthUnitData::CM).range(0.5, 100, inchText, unitText),
              "Width must be between 1.27 and 254 cm.");
    EXPECT_EQ(LengthMessages(LengthUnitData::CM).range(1.0 / 3, 100.0 / 3, inchText, unitText),
              "Width must be between 0.84667 and 84.66667 cm.")
        << "five decimals at most, like the placeholders";
    // Not a known unit name, so the default LengthMessages has to fall back to inches.
    const UnitSetting setting("centimetres");
    EXPECT_EQ(LengthMessages().range(0.5, 100, inchText, unitText), inchText);
    UnitSetting::set("cm");
    EXPECT_EQ(LengthMessages().range(0.5, 100, inchText, unitText), "Width must be between 1.27 and 254 cm.");
}
