#include "projectfixture.h"
#include "qtprinters.h"

#include "data/defaultimagefiltervalidator.h"

namespace {
QStringList validateFilter(const std::shared_ptr<ProjectData>& project) {
    DefaultImageFilterValidator validator;
    validator.setModel(project->print());
    return messagesOf(validator);
}

void clearSize(ProjectData& project) {
    project.print()->setWidth("");
    project.print()->setHeight("");
}
} // namespace

TEST(DefaultImageFilterValidatorTest, NeedsASizeOnceThereAreViews) {
    expectMessages(
        {
            {"no views, no size",
             [](ProjectData& p) {
                 p.print()->image()->files()->clear();
                 clearSize(p);
             },
             {}},
            {"views, no size", clearSize, {"Width is mandatory.", "Height is mandatory."}},
            {"other fields do not matter", [](ProjectData& p) { p.print()->setOpticalPitch(""); }, {}},
            {"height text", [](ProjectData& p) { p.print()->setHeight("8in"); }, {"Height is not a number."}},
            {"width below",
             [](ProjectData& p) { p.print()->setWidth("0.3"); },
             {"Width must be between 0.5 and 100."}},
            {"bounds pass",
             [](ProjectData& p) {
                 p.print()->setWidth("0.5");
                 p.print()->setHeight("100");
             },
             {}},
            {"just outside",
             [](ProjectData& p) {
                 p.print()->setWidth("100.01");
                 p.print()->setHeight("0.49");
             },
             {"Width must be between 0.5 and 100.", "Height must be between 0.5 and 100."}},
        },
        validateFilter);
}

TEST(DefaultImageFilterValidatorTest, DecimalCommaLocale) {
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    expectMessages(
        {
            {"bound with comma",
             [](ProjectData& p) { p.print()->setHeight("0.1"); },
             {"Height must be between 0,5 and 100."}},
            {"comma typed", [](ProjectData& p) { p.print()->setWidth("8,5"); }, {"Width is not a number."}},
        },
        validateFilter);
}

TEST(DefaultImageFilterValidatorTest, WithoutModelKeepsLastMessages) {
    auto print = std::make_shared<PrintData>();
    print->image()->files()->append(std::make_shared<FileData>());
    expectKeepsMessagesWithoutModel<DefaultImageFilterValidator>(print);
}
