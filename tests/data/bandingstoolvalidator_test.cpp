#include "projectfixture.h"
#include "qtprinters.h"

#include "data/bandingstoolvalidator.h"

namespace {
QStringList validateBandings(const std::shared_ptr<ProjectData>& project) {
    BandingsToolValidator validator;
    validator.setModel(project->print());
    return messagesOf(validator);
}
} // namespace

TEST(BandingsToolValidatorTest, ChecksTheSizeAlongTheLenses) {
    expectMessages(
        {
            {"valid", [](ProjectData&) {}, {}},
            {"default print",
             [](ProjectData& p) { p.setPrint(std::make_shared<PrintData>()); },
             {"Optical pitch is mandatory.", "Horizontal resolution of the device is mandatory.",
              "Width is mandatory."}},
            {"horizontal lenses ignore the width",
             [](ProjectData& p) {
                 p.print()->setLensOrientation(LensOrientationData::HORIZONTAL);
                 p.print()->setWidth("");
             },
             {}},
            {"horizontal lenses need the height",
             [](ProjectData& p) {
                 p.print()->setLensOrientation(LensOrientationData::HORIZONTAL);
                 p.print()->setHeight("0.4");
             },
             {"Height must be between 0.5 and 100."}},
            {"vertical lenses need the width",
             [](ProjectData& p) { p.print()->setWidth(""); },
             {"Width is mandatory."}},
            {"device resolution",
             [](ProjectData& p) { p.print()->setHorizontalResolution("5"); },
             {"Horizontal resolution of the device must be between 10 and 10353."}},
            {"device resolution text",
             [](ProjectData& p) { p.print()->setHorizontalResolution("x"); },
             {"Horizontal resolution of the device is not a number."}},
            {"views do not matter", [](ProjectData& p) { p.print()->image()->files()->clear(); }, {}},
            {"bounds pass",
             [](ProjectData& p) {
                 p.print()->setOpticalPitch("1");
                 p.print()->setHorizontalResolution("10353");
                 p.print()->setWidth("0.5");
             },
             {}},
            {"upper bounds pass",
             [](ProjectData& p) {
                 p.print()->setOpticalPitch("1000");
                 p.print()->setHorizontalResolution("10");
                 p.print()->setWidth("100");
             },
             {}},
            {"just outside",
             [](ProjectData& p) {
                 p.print()->setOpticalPitch("0.99");
                 p.print()->setHorizontalResolution("10353.01");
                 p.print()->setWidth("100.01");
             },
             {"Optical pitch must be between 1 and 1000.",
              "Horizontal resolution of the device must be between 10 and 10353.",
              "Width must be between 0.5 and 100."}},
        },
        validateBandings);
}

TEST(BandingsToolValidatorTest, DecimalCommaLocale) {
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    expectMessages(
        {
            {"bound with comma",
             [](ProjectData& p) { p.print()->setWidth("0.4"); },
             {"Width must be between 0,5 and 100."}},
            {"comma typed",
             [](ProjectData& p) { p.print()->setOpticalPitch("40,5"); },
             {"Optical pitch is not a number."}},
            {"point still reads", [](ProjectData& p) { p.print()->setWidth("12.5"); }, {}},
        },
        validateBandings);
}

TEST(BandingsToolValidatorTest, WithoutModelKeepsLastMessages) {
    expectKeepsMessagesWithoutModel<BandingsToolValidator>(std::make_shared<PrintData>());
}
