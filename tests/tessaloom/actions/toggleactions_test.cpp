#include "tessaloom/actions/bokehtoggleaction.h"
#include "tessaloom/actions/depthtoggleaction.h"

#include "tessaloom/actions/fakepipelines.h"

#include "common/status.h"
#include "common/statusbuilder.h"
#include "data/filedata.h"
#include "support/queuedevents.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<FileData> view(const QString& name) {
    auto file = std::make_shared<FileData>();
    file->setFileName(name);
    file->setFilePath("/views/" + name);
    return file;
}

// The toggle's signals as one readable sequence.
class SignalLog {
public:
    template <typename Action> explicit SignalLog(Action& action) {
        QObject::connect(&action, &Action::generationStarted, &m_context, [this] { m_events << "started"; });
        QObject::connect(
            &action, &Action::generationCompleted, &m_context,
            [this](const std::shared_ptr<FileData>& file) { m_events << "completed " + file->fileName(); });
        QObject::connect(&action, &Action::generationFailed, &m_context,
                         [this](const QString& error) { m_events << "failed " + error; });
        QObject::connect(&action, &Action::generationCancelled, &m_context,
                         [this] { m_events << "cancelled"; });
    }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QObject m_context;
    QStringList m_events;
};

// Lets the queued continuations run.
void settle() { QueuedEvents::deliver(5); }

TEST(DepthToggleActionTest, AppearanceAndReadiness) {
    DepthToggleAction action;
    EXPECT_EQ(action.objectName(), "depthViewToggleAction");
    EXPECT_EQ(action.toolTip(), "Generate depth map");
    EXPECT_TRUE(action.isCheckable());
    EXPECT_FALSE(action.isChecked());
    EXPECT_TRUE(action.text().isEmpty() || action.text() == action.toolTip());
    EXPECT_FALSE(DepthToggleAction::isDepthMapReady(nullptr));
    auto file = view("a.png");
    EXPECT_FALSE(DepthToggleAction::isDepthMapReady(file));
    file->setDepthThumbnailGenerated(true);
    EXPECT_TRUE(DepthToggleAction::isDepthMapReady(file));

    BokehToggleAction bokeh;
    EXPECT_EQ(bokeh.objectName(), "focusViewToggleAction");
    EXPECT_EQ(bokeh.toolTip(), "Refocus image");
    EXPECT_TRUE(bokeh.isCheckable());
    EXPECT_FALSE(bokeh.isBokehReady(file));
    file->setBokehImageGenerated(true);
    EXPECT_TRUE(bokeh.isBokehReady(file));
}

TEST(ToggleActionsTest, SkippedRequestsStartNothing) {
    struct Case {
        const char* name;
        bool depthAction;
        bool withView;
        bool depthStored;
        bool bokehStored;
        float blur;
        bool starts;
    };
    const Case cases[] = {
        {"depth, no view", true, false, false, false, 0.0f, false},
        {"depth, map stored", true, true, true, false, 0.0f, false},
        {"depth, fresh view", true, true, false, false, 0.0f, true},
        {"refocus, no view", false, false, false, false, 1.0f, false},
        {"refocus, image stored", false, true, false, true, 1.0f, false},
        {"refocus, blur 0", false, true, false, false, 0.0f, false},
        {"refocus, blur just below", false, true, false, false, 0.00009f, false},
        {"refocus, blur 0.0001", false, true, false, false, 0.0001f, true},
        {"refocus, map stored", false, true, true, false, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePipelines pipelines;
        DepthToggleAction depth;
        BokehToggleAction bokeh;
        SignalLog depthLog(depth);
        SignalLog bokehLog(bokeh);
        std::shared_ptr<FileData> file = c.withView ? view("a.png") : nullptr;
        if (file) {
            file->setDepthThumbnailGenerated(c.depthStored);
            file->setBokehImageGenerated(c.bokehStored);
        }
        if (c.depthAction)
            depth.process(file);
        else
            bokeh.process(file, QPointF(0.25, 0.75), c.blur);
        EXPECT_EQ(pipelines.count(), c.starts ? 1 : 0);
        const QStringList expected = c.starts ? QStringList{"started"} : QStringList{};
        EXPECT_EQ(c.depthAction ? depthLog.take() : bokehLog.take(), expected);
        if (c.starts) {
            EXPECT_EQ(pipelines.call(0).size, QSize(2000, 2000));
            if (!c.depthAction) {
                EXPECT_EQ(pipelines.call(0).point, QPointF(0.25, 0.75));
                EXPECT_FLOAT_EQ(pipelines.call(0).blur, c.blur);
            }
        }
    }
}

TEST(DepthToggleActionTest, StoresTheMapAndRelaysStatuses) {
    FakePipelines pipelines;
    DepthToggleAction action;
    SignalLog log(action);
    QSignalSpy statuses(&action, &DepthToggleAction::statusUpdate);
    auto file = view("a.png");
    action.process(file);
    ASSERT_EQ(pipelines.count(), 1);
    pipelines.call(0).controller->setStatus(StatusBuilder::builder()->setMessage("Estimating")->build());
    pipelines.call(0).finishDepth();
    settle();
    EXPECT_EQ(log.take(), (QStringList{"started", "completed a.png"}));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0][0].value<Status>().getMessage(), "Estimating");
    EXPECT_TRUE(file->isDepthThumbnailGenerated());
    EXPECT_EQ(file->depthThumbnail(), "depth-thumb:a.png");
    EXPECT_EQ(file->depthImage(), "depth-preview:a.png");
    EXPECT_EQ(action.currentJobFile(), nullptr);
}

// Another view, or the same one again, while a job runs: the old job is cancelled
// and its late result dropped; only the new job's map is stored.
TEST(DepthToggleActionTest, ANewRequestSupersedesTheRunningJob) {
    for (const bool sameView : {false, true}) {
        SCOPED_TRACE(sameView ? "same view" : "other view");
        FakePipelines pipelines;
        DepthToggleAction action;
        SignalLog log(action);
        auto first = view("a.png");
        auto second = sameView ? first : view("b.png");
        action.process(first);
        action.process(second);
        ASSERT_EQ(pipelines.count(), 2);
        EXPECT_TRUE(pipelines.call(0).controller->isInterrupted());
        EXPECT_FALSE(pipelines.call(1).controller->isInterrupted());
        EXPECT_EQ(log.take(), (QStringList{"started", "cancelled", "started"}));

        pipelines.call(0).finishDepth("Depth estimation interrupted");
        settle();
        EXPECT_EQ(log.take(), QStringList{});
        EXPECT_FALSE(first->isDepthThumbnailGenerated());
        pipelines.call(1).finishDepth();
        settle();
        EXPECT_EQ(log.take(), QStringList{"completed " + second->fileName()});
        EXPECT_TRUE(second->isDepthThumbnailGenerated());
    }
}

TEST(ToggleActionsTest, UncheckingCancelsOnlyARunningJob) {
    FakePipelines pipelines;
    DepthToggleAction depth;
    BokehToggleAction bokeh;
    SignalLog depthLog(depth);
    SignalLog bokehLog(bokeh);
    depth.setChecked(true);
    bokeh.setChecked(true);
    depth.setChecked(false);
    bokeh.setChecked(false);
    EXPECT_EQ(depthLog.take(), QStringList{});
    EXPECT_EQ(bokehLog.take(), QStringList{});

    depth.setChecked(true);
    bokeh.setChecked(true);
    depth.process(view("a.png"));
    bokeh.process(view("b.png"), {0.5, 0.5}, 1.0f);
    depth.setChecked(false);
    bokeh.setChecked(false);
    EXPECT_EQ(depthLog.take(), (QStringList{"started", "cancelled"}));
    EXPECT_EQ(bokehLog.take(), (QStringList{"started", "cancelled"}));
    EXPECT_TRUE(pipelines.call(0).controller->isInterrupted());
    EXPECT_TRUE(pipelines.call(1).controller->isInterrupted());
}

TEST(BokehToggleActionTest, StoresTheRefocusedImageAndAFreshDepthMap) {
    FakePipelines pipelines;
    BokehToggleAction action;
    SignalLog log(action);
    auto file = view("a.png");
    action.process(file, {0.5, 0.5}, 2.0f);
    pipelines.call(0).finishDepth();
    settle();
    EXPECT_TRUE(file->isDepthThumbnailGenerated());
    EXPECT_EQ(file->depthImage(), "depth-preview:a.png");
    EXPECT_EQ(log.take(), QStringList{"started"});
    pipelines.call(0).finishRefocus();
    settle();
    EXPECT_EQ(log.take(), QStringList{"completed a.png"});
    EXPECT_TRUE(file->isBokehImageGenerated());
    EXPECT_EQ(file->refocusedThumbnail(), "bokeh-thumb:a.png");
    EXPECT_EQ(file->refocusedImage(), "bokeh-preview:a.png");
}

TEST(BokehToggleActionTest, AStoredDepthMapIsNotWrittenAgain) {
    FakePipelines pipelines;
    BokehToggleAction action;
    auto file = view("a.png");
    file->setDepthImage("stored");
    file->setDepthThumbnailGenerated(true);
    action.process(file, {0.5, 0.5}, 2.0f);
    pipelines.call(0).finishDepth();
    pipelines.call(0).finishRefocus();
    settle();
    EXPECT_EQ(file->depthImage(), "stored");
    EXPECT_TRUE(file->isBokehImageGenerated());
}

TEST(BokehToggleActionTest, ASupersededJobStillStoresItsDepthMap) {
    FakePipelines pipelines;
    BokehToggleAction action;
    SignalLog log(action);
    auto first = view("a.png");
    action.process(first, {0.5, 0.5}, 2.0f);
    action.process(view("b.png"), {0.5, 0.5}, 2.0f);
    log.take();
    pipelines.call(0).finishDepth();
    pipelines.call(0).finishRefocus();
    settle();
    EXPECT_TRUE(first->isDepthThumbnailGenerated());
    EXPECT_EQ(first->depthImage(), "depth-preview:a.png");
    EXPECT_FALSE(first->isBokehImageGenerated());
    EXPECT_TRUE(first->refocusedImage().isEmpty());
    EXPECT_EQ(log.take(), QStringList{});
}

TEST(BokehToggleActionTest, AFailingDepthStageIsReportedOnce) {
    FakePipelines pipelines;
    BokehToggleAction action;
    SignalLog log(action);
    auto file = view("a.png");
    action.process(file, {0.5, 0.5}, 2.0f);
    pipelines.call(0).finishDepth("Depth model not found: model.onnx");
    pipelines.call(0).finishRefocus("Depth model not found: model.onnx");
    settle();
    EXPECT_EQ(log.take(), (QStringList{"started", "failed Depth model not found: model.onnx"}));
    EXPECT_FALSE(file->isDepthThumbnailGenerated());
    EXPECT_FALSE(file->isBokehImageGenerated());
}

TEST(DepthToggleActionTest, AFailureIsPassedOnAndStoresNothing) {
    FakePipelines pipelines;
    DepthToggleAction action;
    SignalLog log(action);
    auto file = view("a.png");
    action.process(file);
    pipelines.call(0).finishDepth("Failed to load image: /views/a.png");
    settle();
    EXPECT_EQ(log.take(), (QStringList{"started", "failed Failed to load image: /views/a.png"}));
    EXPECT_FALSE(file->isDepthThumbnailGenerated());
    action.process(file);
    EXPECT_EQ(pipelines.count(), 2);
}

// A destroyed depth toggle stops its job; no continuation of either toggle runs late.
TEST(ToggleActionsTest, DestroyedTogglesLeaveTheirJobsAlone) {
    FakePipelines pipelines;
    auto file = view("a.png");
    auto depth = std::make_unique<DepthToggleAction>();
    auto bokeh = std::make_unique<BokehToggleAction>();
    depth->process(file);
    bokeh->process(file, {0.5, 0.5}, 1.0f);
    depth.reset();
    bokeh.reset();
    EXPECT_TRUE(pipelines.call(0).controller->isInterrupted());
    EXPECT_FALSE(pipelines.call(1).controller->isInterrupted());
    pipelines.call(0).finishDepth();
    pipelines.call(1).finishDepth();
    pipelines.call(1).finishRefocus();
    settle();
    EXPECT_FALSE(file->isDepthThumbnailGenerated());
    EXPECT_FALSE(file->isBokehImageGenerated());
}

} // namespace
