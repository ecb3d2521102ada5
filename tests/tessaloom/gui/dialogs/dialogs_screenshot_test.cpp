#include "tessaloom/gui/dialogs/depthoffieldcalculatorwidget.h"
#include "tessaloom/gui/dialogs/mechanicalpitchtestwidget.h"
#include "tessaloom/gui/dialogs/opticalpitchtestwidget.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/quiltwidget.h"
#include "tessaloom/gui/dialogs/stereobasecalculatorwidget.h"

#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/dialogs/viewfiles.h"

#include "common/gui/simpledialog.h"
#include "data/projectdata.h"
#include "support/windowshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A project with every dialog's inputs filled in, as a user would have them.
std::shared_ptr<ProjectData> filledProject() {
    auto project = std::make_shared<ProjectData>();
    const auto fill = [](auto& data) {
        data.setStartPitch("59.5");
        data.setEndPitch("60.5");
        data.setHorizontalResolution("720");
        data.setVerticalResolution("720");
        data.setWidth("8");
        data.setHeight("10");
    };
    fill(*project->mechanicalPitchTest());
    fill(*project->opticalPitchTest());
    project->depthOfField()->setOpticalPitch("60");
    project->depthOfField()->setHorizontalResolution("720");
    project->depthOfField()->setAngleOfView("40");
    project->stereoBase()->setAngleOfView("30");
    project->stereoBase()->setTargetDistance("100");
    return project;
}

// The dialog as the actions show it: content at its size hint in the frame.
void shoot(QWidget* content, const QString& title, const QString& name) {
    content->adjustSize();
    auto* dialog = new SimpleDialog(content);
    dialog->setWindowTitle(title);
    EXPECT_FALSE(WindowShot::save(dialog, name).isEmpty()) << name.toStdString();
    delete dialog;
}

} // namespace

TEST(DialogsScreenshot, EveryDialogInInchesAndCentimetres) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    const ViewFiles views;
    for (const char* unit : {"inch", "cm"}) {
        DialogSettings settings(unit);
        const QString suffix = QStringLiteral("-") + unit;
        const std::shared_ptr<ProjectData> project = filledProject();

        auto* mechanical = new MechanicalPitchTestWidget;
        mechanical->setModel(project->mechanicalPitchTest());
        shoot(mechanical, "Mechanical pitch test", "mechanical-pitch-test" + suffix);

        auto* optical = new OpticalPitchTestWidget;
        optical->setModel(project->opticalPitchTest());
        shoot(optical, "Optical pitch test", "optical-pitch-test" + suffix);

        auto* quilt = new QuiltWidget;
        quilt->setModel(
            std::make_shared<QuiltViewModel>(project->quilt(), views.list(12, QSize(1600, 1200))));
        shoot(quilt, "Quilt", "quilt" + suffix);

        auto* depth = new DepthOfFieldCalculatorWidget;
        depth->setModel(project->depthOfField());
        shoot(depth, "Depth of field calculator", "depth-of-field-calculator" + suffix);

        auto* stereo = new StereoBaseCalculatorWidget;
        stereo->setModel(project->stereoBase());
        shoot(stereo, "Stereo base calculator", "stereo-base-calculator" + suffix);
    }
}
