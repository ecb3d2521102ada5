#include "projectfixture.h"
#include "qtprinters.h"

#include "data/depthtoolvalidator.h"

namespace {
QStringList validateDepthTool(const std::shared_ptr<ProjectData>& project) {
    DepthToolValidator validator;
    validator.setModel(project);
    return messagesOf(validator);
}
} // namespace

TEST(DepthToolValidatorTest, VerticalLensesFieldsAndTwoViews) {
    expectMessages(
        {
            {"valid", [](ProjectData&) {}, {}},
            {"horizontal lenses only say so",
             [](ProjectData& p) {
                 p.print()->setLensOrientation(LensOrientationData::HORIZONTAL);
                 p.print()->setWidth("");
                 p.print()->image()->files()->clear();
             },
             {"Working with vertical lens orientation only."}},
            {"one view",
             [](ProjectData& p) { p.print()->image()->files()->remove(0); },
             {"Minimum 2 images required."}},
            {"a disabled view still counts",
             [](ProjectData& p) { p.print()->image()->files()->item(0)->setEnabled(false); },
             {}},
            {"default simulation and print",
             [](ProjectData& p) {
                 p.setSimulation(std::make_shared<SimulationData>());
                 p.setPrint(std::make_shared<PrintData>());
             },
             {"Interlacing distance is mandatory.", "Angle of view is mandatory.",
              "Optical pitch is mandatory.", "Horizontal resolution is mandatory.", "Width is mandatory.",
              "Height is mandatory.", "Minimum 2 images required."}},
            {"bounds pass",
             [](ProjectData& p) {
                 p.print()->setHorizontalResolution("10353");
                 p.simulation()->setInterlacingDistance("200");
                 p.simulation()->setAngleOfView("70");
             },
             {}},
            {"lower bounds pass",
             [](ProjectData& p) {
                 p.print()->setOpticalPitch("1");
                 p.print()->setHorizontalResolution("10");
                 p.print()->setWidth("0.5");
                 p.print()->setHeight("100");
                 p.simulation()->setInterlacingDistance("5");
                 p.simulation()->setAngleOfView("10");
             },
             {}},
            {"width, height and pitch outside",
             [](ProjectData& p) {
                 p.print()->setOpticalPitch("1000.5");
                 p.print()->setWidth("0.49");
                 p.print()->setHeight("100.5");
                 p.simulation()->setInterlacingDistance("4.9");
                 p.simulation()->setAngleOfView("9.9");
             },
             {"Interlacing distance must be between 5 and 200.", "Angle of view must be between 10 and 70.",
              "Optical pitch must be between 1 and 1000.", "Width must be between 0.5 and 100.",
              "Height must be between 0.5 and 100."}},
            {"just outside",
             [](ProjectData& p) {
                 p.print()->setHorizontalResolution("9.99");
                 p.simulation()->setInterlacingDistance("200.01");
                 p.simulation()->setAngleOfView("70.5");
             },
             {"Interlacing distance must be between 5 and 200.", "Angle of view must be between 10 and 70.",
              "Horizontal resolution must be between 10 and 10353."}},
        },
        validateDepthTool);
}

TEST(DepthToolValidatorTest, DecimalCommaLocale) {
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    expectMessages(
        {
            {"bound with comma",
             [](ProjectData& p) { p.print()->setHeight("0.1"); },
             {"Height must be between 0,5 and 100."}},
            {"comma typed",
             [](ProjectData& p) { p.simulation()->setAngleOfView("30,5"); },
             {"Angle of view is not a number."}},
        },
        validateDepthTool);
}

TEST(DepthToolValidatorTest, WithoutModelKeepsLastMessages) {
    expectKeepsMessagesWithoutModel<DepthToolValidator>(std::make_shared<ProjectData>());
}
