#include "tessaloom/gui/window/loadinterlacedimageaction.h"
#include "tessaloom/gui/window/simulateaction.h"

#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "support/modalhelper.h"

#include "render/simulationmediator.h"

#include "data/dataserializer.h"

#include <QSignalSpy>

namespace {
class SimulationActionsTest : public WindowFixture {
protected:
    QWidget parent;
};
} // namespace

TEST_F(SimulationActionsTest, SimulateChecksTheInputsThenInitsAndCreates) {
    const struct {
        const char* name;
        std::function<void(ProjectData&)> edit;
        QString box; // empty: valid
    } cases[] = {
        {"valid", [](ProjectData&) {}, ""},
        {"no image", [](ProjectData& p) { p.simulation()->setInputImageFileName(""); },
         "No interlaced image loaded.\n"},
        {"two faults in order",
         [](ProjectData& p) {
             p.simulation()->setInterlacingDistance("300");
             p.print()->setOpticalPitch("");
         },
         "Interlacing distance must be between 5 and 200.\nOptical pitch is mandatory.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationProject simulation;
        c.edit(*simulation.project);
        auto hub = std::make_shared<SimulationMediator>();
        SimulateAction action(&parent);
        action.setModel(simulation.project);
        action.setSimulationMediator(hub);
        QStringList order;
        QObject::connect(hub.get(), &SimulationMediator::init, &action, [&order] { order << "init"; });
        QObject::connect(hub.get(), &SimulationMediator::create, &action, [&order] { order << "create"; });
        ModalHelper modal;
        if (!c.box.isEmpty())
            modal.pressButton("OK");
        action.trigger();
        EXPECT_TRUE(modal.allAnswered());
        if (c.box.isEmpty()) {
            EXPECT_EQ(order, (QStringList{"init", "create"}));
            EXPECT_TRUE(modal.seen().isEmpty());
        } else {
            EXPECT_TRUE(order.isEmpty());
            ASSERT_EQ(modal.seen().size(), 1);
            EXPECT_EQ(modal.seen(0).title, "Error");
            EXPECT_EQ(modal.seen(0).text, c.box);
            EXPECT_EQ(modal.seen(0).buttons, QStringList{"OK"});
        }
    }

    // Without a project: no box, no signal.
    SimulateAction idle(&parent);
    auto hub = std::make_shared<SimulationMediator>();
    idle.setSimulationMediator(hub);
    QSignalSpy inits(hub.get(), &SimulationMediator::init);
    ModalHelper modal;
    idle.trigger();
    EXPECT_EQ(inits.count(), 0);
}

TEST_F(SimulationActionsTest, LoadInterlacedImageWritesTheChosenFileIntoTheSimulation) {
    SimulationProject simulation;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(simulation.path("other.png")));
    LoadInterlacedImageAction action(&parent);

    {
        ModalHelper modal; // no simulation data yet: no dialog
        action.trigger();
        EXPECT_TRUE(modal.seen().isEmpty());
    }
    action.setModel(simulation.project->simulation());
    SimulationData& data = *simulation.project->simulation();
    QSignalSpy changes(&data, &SimulationData::inputImageFileNameChanged);
    const struct {
        const char* name;
        std::function<void(ModalHelper&)> answer;
        QString input;
        int changes;
        bool saved;
    } cases[] = {
        {"cancel", [](ModalHelper& m) { m.cancel(); }, simulation.path("print.png"), 0, true},
        {"the same file", [&](ModalHelper& m) { m.typeFileName(simulation.path("print.png")); },
         simulation.path("print.png"), 0, true},
        {"another file", [&](ModalHelper& m) { m.typeFileName(simulation.path("other.png")); },
         simulation.path("other.png"), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModalHelper modal;
        c.answer(modal);
        action.trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Load interlaced image");
        EXPECT_EQ(modal.seen(0).nameFilters, QStringList{"Image (*.png)"});
        EXPECT_EQ(data.inputImageFileName(), c.input);
        EXPECT_EQ(changes.count(), c.changes);
        EXPECT_EQ(simulation.project->saved(), c.saved);
    }

    // After another project is set, the action writes into that one only.
    const std::shared_ptr<ProjectData> fresh = DataSerializer::createDefaultProject();
    action.setModel(fresh->simulation());
    ModalHelper modal;
    modal.typeFileName(simulation.path("print.png"));
    action.trigger();
    EXPECT_EQ(fresh->simulation()->inputImageFileName(), simulation.path("print.png"));
    EXPECT_EQ(data.inputImageFileName(), simulation.path("other.png"));
}
