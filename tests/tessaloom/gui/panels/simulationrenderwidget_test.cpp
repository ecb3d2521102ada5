#include "tessaloom/gui/panels/simulationrenderwidget.h"

#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/panels/resetsimulationaction.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "render/cameracontroller.h"
#include "render/qtdisplay.h"
#include "render/simulationmediator.h"

#include "common/sessionproperties.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>

#include <numbers>

namespace {
class SimulationRenderWidgetTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        SessionSettings::instance()->setValue(SessionProperties::Options::ONLINE_SAMPLES, 1);
        view.setSimulationMediator(hub);
        view.resize(160, 120);
    }
    // Builds the scene as the simulate action would.
    void simulate(const std::shared_ptr<ProjectData>& project) {
        view.setModel(project);
        emit hub->create();
    }
    CameraController& camera() { return *view.display()->cameraController(); }

    std::shared_ptr<SimulationMediator> hub = std::make_shared<SimulationMediator>();
    SimulationRenderWidget view;
};
} // namespace

TEST_F(SimulationRenderWidgetTest, ZoomStepsStayWithinTheCamerasRange) {
    SimulationProject simulation;
    simulate(simulation.project);
    EXPECT_FLOAT_EQ(camera().zoom(), 1.0f);
    EXPECT_FALSE(view.zoomOutAction()->isEnabled());
    view.zoomInAction()->trigger();
    EXPECT_FLOAT_EQ(camera().zoom(), 1.25f);
    view.zoomInAction()->trigger();
    EXPECT_NEAR(camera().zoom(), 1.5625f, 1e-5);
    EXPECT_TRUE(view.zoomOutAction()->isEnabled());
    for (int i = 0; i < 40 && view.zoomInAction()->isEnabled(); ++i)
        view.zoomInAction()->trigger();
    EXPECT_FALSE(view.zoomInAction()->isEnabled());
    EXPECT_NEAR(camera().zoom(), camera().maxZoom(), camera().maxZoom() * 1e-4);

    camera().zoomTo(1.1f);
    view.zoomOutAction()->trigger();
    EXPECT_FLOAT_EQ(camera().zoom(), 1.0f);
    EXPECT_FALSE(view.zoomOutAction()->isEnabled());
    EXPECT_TRUE(view.zoomInAction()->isEnabled());
}

TEST_F(SimulationRenderWidgetTest, TheBarAlongTheLensesTurnsTheCameraInDegrees) {
    const struct {
        const LensOrientationData* orientation;
        bool horizontalBarShown;
        CameraController::RotationAxis axis;
    } cases[] = {{&LensOrientationData::VERTICAL, true, CameraController::Y},
                 {&LensOrientationData::HORIZONTAL, false, CameraController::X}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation->name().toStdString());
        SimulationProject simulation(*c.orientation);
        simulation.project->simulation()->setAngleOfView("45");
        simulate(simulation.project);
        QScrollBar* shown = c.horizontalBarShown ? view.horizontalBar() : view.verticalBar();
        QScrollBar* other = c.horizontalBarShown ? view.verticalBar() : view.horizontalBar();
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(other->isHidden());
        EXPECT_EQ(shown->minimum(), -23);
        EXPECT_EQ(shown->maximum(), 23);
        EXPECT_EQ(shown->value(), 0);

        shown->setValue(10);
        EXPECT_NEAR(camera().rotation(), 10 * std::numbers::pi / 180, 1e-6);
        EXPECT_EQ(camera().rotationAxis(), c.axis);

        // Reset moves the camera three times (pan, turn, zoom); the bar follows without a fourth.
        QSignalSpy moves(&camera(), &CameraController::cameraUpdated);
        view.resetAction()->trigger();
        EXPECT_EQ(moves.count(), 3);
        EXPECT_EQ(shown->value(), 0);
        EXPECT_FLOAT_EQ(camera().rotation(), 0.0f);
        EXPECT_EQ(camera().rotationAxis(), c.axis);
    }
}

TEST_F(SimulationRenderWidgetTest, OnlyAnotherProjectEmptiesTheView) {
    SimulationProject simulation;
    simulate(simulation.project);
    view.zoomInAction()->trigger();
    view.setModel(simulation.project);
    EXPECT_TRUE(view.zoomOutAction()->isEnabled());
    EXPECT_EQ(view.horizontalBar()->maximum(), 15);

    SimulationProject other;
    view.setModel(other.project);
    EXPECT_FALSE(view.zoomInAction()->isEnabled());
    EXPECT_FALSE(view.zoomOutAction()->isEnabled());
    EXPECT_EQ(view.horizontalBar()->maximum(), 0);
    EXPECT_TRUE(view.display()->image().isNull());

    // The bar swaps with the lenses, without a new scene.
    other.project->print()->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_TRUE(view.horizontalBar()->isHidden());
    EXPECT_FALSE(view.verticalBar()->isHidden());
}

TEST_F(SimulationRenderWidgetTest, ResetWithoutASceneStillResetsTheCamera) {
    SimulationProject simulation;
    view.setModel(simulation.project);
    emit hub->reset();
    EXPECT_FLOAT_EQ(camera().zoom(), 1.0f);
    EXPECT_FALSE(view.zoomOutAction()->isEnabled());
}
