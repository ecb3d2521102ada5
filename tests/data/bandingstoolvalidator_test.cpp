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
        },
        validateBandings);
}

TEST(BandingsToolValidatorTest, WithoutModelKeepsLastMessages) {
    expectKeepsMessagesWithoutModel<BandingsToolValidator>(std::make_shared<PrintData>());
}
