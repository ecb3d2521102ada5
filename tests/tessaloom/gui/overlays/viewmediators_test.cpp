#include "tessaloom/gui/overlays/bokehviewmediator.h"
#include "tessaloom/gui/overlays/depthviewmediator.h"

#include "../views/generationfixtures.h"
#include "../views/viewfixtures.h"
#include "tessaloom/actions/fakepipelines.h"

#include "tessaloom/actions/bokehtoggleaction.h"
#include "tessaloom/actions/depthtoggleaction.h"
#include "tessaloom/actions/viewbatchaction.h"
#include "tessaloom/gui/overlays/bokehplugin.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagecontainer.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"

#include "common/statusbuilder.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/queuedevents.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct NullContainer final : ImageContainer {
    void setImageBlob(const QByteArray&) override {}
    void reset() override {}
};

// The thumbnail strip with views A and B, both toggles, the shared status overlay,
// the focus tool and the print preview filter, joined as the window joins them.
struct Bench {
    explicit Bench(const QString& letters = "AB")
        : files(viewfixtures::views(letters)) {
        model.setImagesGeneratorFactory(std::make_unique<generationfixtures::InertFactory>());
        model.setModel(files, {});
        view.setModel(&model);
        status.setEnabled(false);
        focus.setModel(project);
        bokehMediator.setModel(project);
    }
    void select(int row) { view.setCurrentIndex(model.index(row, 0)); }
    std::shared_ptr<FileData> file(int row) const { return files->item(row); }
    PreviewImageMode mode() const { return thumb.previewMode(); }
    QString overlay() const { return status.isEnabled() ? status.message() : QString("(off)"); }
    static void settle() { QueuedEvents::deliver(5); }

    FakePipelines pipelines;
    std::shared_ptr<FilesData> files;
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    ImageListViewModel model;
    ThumbListView view;
    NullContainer container;
    ThumbListViewMediator thumb{&model, &view, &container};
    StatusMessagePlugin status;
    BokehPlugin focus;
    DefaultImageFilter filter;
    DepthToggleAction depth;
    BokehToggleAction bokeh;
    DepthViewMediator depthMediator{&depth, &thumb, &status};
    BokehViewMediator bokehMediator{&focus, &bokeh, &thumb, &status, &focus, &filter};
};

TEST(ViewMediatorsTest, CheckingAToggleShowsTheStoredResultOrStartsAJob) {
    struct Case {
        const char* name;
        bool refocus;
        bool withView;
        bool stored;
        const char* blur;
        PreviewImageMode mode;
        bool starts;
    };
    const Case cases[] = {
        {"depth, no view", false, false, false, "0.0", REFOCUSED, false}, // left as it was
        {"depth, stored", false, true, true, "0.0", DEPTH, false},
        {"depth, missing", false, true, false, "0.0", NORMAL, true},
        {"refocus, no view", true, false, false, "2", REFOCUSED, false},
        {"refocus, stored", true, true, true, "2", REFOCUSED, false},
        {"refocus, default blur", true, true, false, "0.0", NORMAL, false},
        {"refocus, missing", true, true, false, "2", NORMAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.withView ? "AB" : ""); // the strip makes its first row current
        bench.project->bokeh()->setBlurAmount(c.blur);
        if (c.withView) {
            bench.file(0)->setDepthThumbnailGenerated(c.stored);
            bench.file(0)->setBokehImageGenerated(c.stored);
        }
        bench.thumb.setPreviewMode(c.refocus ? DEPTH : REFOCUSED); // so that every change shows
        (c.refocus ? static_cast<QAction&>(bench.bokeh) : bench.depth).setChecked(true);
        EXPECT_EQ(bench.mode(), c.mode);
        EXPECT_EQ(bench.pipelines.count(), c.starts ? 1 : 0);
        EXPECT_EQ(bench.status.isEnabled(), c.starts);
    }
}

TEST(ViewMediatorsTest, AnotherViewCancelsTheJobAndShowsOrStartsItsOwn) {
    for (const bool refocus : {false, true}) {
        SCOPED_TRACE(refocus ? "refocus" : "depth");
        Bench bench;
        bench.project->bokeh()->setBlurAmount("2");
        bench.file(1)->setDepthThumbnailGenerated(true);
        bench.file(1)->setBokehImageGenerated(true);
        bench.select(0);
        (refocus ? static_cast<QAction&>(bench.bokeh) : bench.depth).setChecked(true);
        ASSERT_EQ(bench.pipelines.count(), 1);
        EXPECT_TRUE(bench.status.isEnabled());
        bench.select(1);
        EXPECT_TRUE(bench.pipelines.call(0).controller->isInterrupted());
        EXPECT_FALSE(bench.status.isEnabled());
        EXPECT_EQ(bench.mode(), refocus ? REFOCUSED : DEPTH);
        bench.select(0); // back: a new job
        EXPECT_EQ(bench.pipelines.count(), 2);
        EXPECT_EQ(bench.mode(), NORMAL);
    }
}

TEST(ViewMediatorsTest, ACompletedJobShowsItsResultOnlyForTheCurrentCheckedView) {
    Bench bench;
    bench.select(0);
    bench.depth.setChecked(true);
    bench.status.setMessage("Estimating depth");
    bench.pipelines.call(0).finishDepth();
    Bench::settle();
    EXPECT_EQ(bench.mode(), DEPTH);
    EXPECT_FALSE(bench.status.isEnabled());

    bench.project->bokeh()->setBlurAmount("2");
    bench.bokeh.setChecked(true);
    bench.depth.setChecked(false);
    EXPECT_EQ(bench.mode(), NORMAL);
    bench.pipelines.call(1).finishDepth();
    bench.bokeh.setChecked(false); // the late completion finds the toggle unchecked
    bench.pipelines.call(1).finishRefocus();
    Bench::settle();
    EXPECT_EQ(bench.mode(), NORMAL);
    EXPECT_FALSE(bench.file(0)->isBokehImageGenerated());
}

// A failure stays readable until the next job, another view or unchecking the toggle.
TEST(ViewMediatorsTest, AFailureStaysUntilSomethingElseHappens) {
    enum Ending { NEXT_JOB, OTHER_VIEW, UNCHECKED };
    for (const bool refocus : {false, true})
        for (const Ending ending : {NEXT_JOB, OTHER_VIEW, UNCHECKED}) {
            SCOPED_TRACE(QString("%1 %2").arg(refocus).arg(int(ending)).toStdString());
            Bench bench;
            bench.project->bokeh()->setBlurAmount("2");
            bench.select(0);
            QAction& toggle = refocus ? static_cast<QAction&>(bench.bokeh) : bench.depth;
            toggle.setChecked(true);
            bench.pipelines.call(0).finishDepth("Depth model not found: m.onnx");
            if (refocus)
                bench.pipelines.call(0).finishRefocus("Depth model not found: m.onnx");
            Bench::settle();
            const QString failure = refocus ? "Focus processing failed: Depth model not found: m.onnx"
                                            : "Depth map generation failed: Depth model not found: m.onnx";
            EXPECT_EQ(bench.overlay(), failure);
            QueuedEvents::deliver(20);
            EXPECT_EQ(bench.overlay(), failure);
            switch (ending) {
            case NEXT_JOB: // the toggle stays checked
                refocus ? bench.bokehMediator.onActionToggled(true)
                        : bench.depthMediator.onActionToggled(true);
                EXPECT_EQ(bench.pipelines.count(), 2);
                EXPECT_TRUE(bench.status.isEnabled());
                EXPECT_NE(bench.status.message(), failure);
                break;
            case OTHER_VIEW: // B's result is stored: shown at once, no overlay
                bench.file(1)->setDepthThumbnailGenerated(true);
                bench.file(1)->setBokehImageGenerated(true);
                bench.select(1);
                EXPECT_EQ(bench.overlay(), "(off)");
                break;
            case UNCHECKED:
                toggle.setChecked(false);
                EXPECT_EQ(bench.overlay(), "(off)");
                break;
            }
        }
}

TEST(ViewMediatorsTest, ADepthMapFromElsewhereEndsTheJobAndIsShown) {
    Bench bench;
    bench.select(0);
    bench.depth.setChecked(true);
    ASSERT_EQ(bench.pipelines.count(), 1);
    ViewBatchAction::storeDepth(*bench.file(0), "batch-thumb", "batch-map");
    EXPECT_TRUE(bench.pipelines.call(0).controller->isInterrupted());
    EXPECT_EQ(bench.mode(), DEPTH);
    EXPECT_FALSE(bench.status.isEnabled());
    EXPECT_TRUE(bench.depth.isChecked());
}

TEST(ViewMediatorsTest, ProgressTexts) {
    struct Case {
        Status::State state;
        int value;
        const char* refocusText;
    };
    const Case cases[] = {
        {Status::Initial, 0, "Working"},      {Status::Running, 1, "Working 1%"},
        {Status::Running, 99, "Working 99%"}, {Status::Running, 100, "Working"},
        {Status::Completed, 50, "before"},    {Status::Failed, 50, "before"},
        {Status::Interrupted, 50, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refocusText);
        Bench bench;
        const Status status = StatusBuilder::builder()
                                  ->setMessage("Working")
                                  ->setValue(static_cast<std::uint8_t>(c.value))
                                  ->setState(c.state)
                                  ->build();
        bench.status.setMessage("before");
        bench.bokehMediator.onStatusUpdate(status);
        EXPECT_EQ(bench.status.message(), c.refocusText);
        bench.depthMediator.onStatusUpdate(status);
        EXPECT_EQ(bench.status.message(), "Working");
    }
}

TEST(ViewMediatorsTest, TheFocusToolsActionsAndSingleCellFollowTheRefocusToggle) {
    Bench bench;
    const QList<QAction*> actions = bench.focus.getActions();
    ASSERT_EQ(actions.size(), 2);
    QAction* controls = actions[1];
    EXPECT_FALSE(actions[0]->isVisible());
    EXPECT_FALSE(controls->isVisible());
    bench.bokeh.setChecked(true);
    EXPECT_TRUE(actions[0]->isVisible());
    EXPECT_TRUE(controls->isVisible());
    EXPECT_FALSE(bench.focus.isEnabled());
    controls->trigger();
    EXPECT_TRUE(bench.focus.isEnabled());
    EXPECT_TRUE(bench.filter.isSingleCellMode());
    bench.bokeh.setChecked(false);
    EXPECT_FALSE(actions[0]->isVisible());
    EXPECT_FALSE(controls->isVisible());
    EXPECT_FALSE(bench.focus.isEnabled());
    EXPECT_FALSE(bench.filter.isSingleCellMode());
    bench.bokeh.setChecked(true); // the controls action is still checked
    EXPECT_TRUE(bench.focus.isEnabled());
    EXPECT_TRUE(bench.filter.isSingleCellMode());
}

TEST(ViewMediatorsTest, MovingTheFocusRestartsTheJob) {
    {
        Bench empty("");
        empty.focus.focusParametersChanged({0.2, 0.3}, 4.0f); // no view: nothing
        EXPECT_EQ(empty.pipelines.count(), 0);
    }
    Bench bench;
    bench.focus.focusParametersChanged({0.2, 0.3}, 4.0f);
    ASSERT_EQ(bench.pipelines.count(), 1);
    EXPECT_EQ(bench.pipelines.call(0).point, QPointF(0.2, 0.3));
    EXPECT_FLOAT_EQ(bench.pipelines.call(0).blur, 4.0f);
    bench.focus.focusParametersChanged({0.6, 0.3}, 4.0f);
    EXPECT_TRUE(bench.pipelines.call(0).controller->isInterrupted());
    EXPECT_EQ(bench.pipelines.count(), 2);
}

TEST(ViewMediatorsTest, FocusParametersFromTheProject) {
    struct Case {
        const char* blur;
        const char* x;
        const char* y;
        float expectedBlur;
        QPointF expectedPoint;
    };
    const Case cases[] = {
        {"0.0", "0.5", "0.5", 0.0f, {0.5, 0.5}},
        {"3.5", "0.25", "1", 3.5f, {0.25, 1.0}},
        {"soft", "0.25", "0.75", 0.0f, {0.25, 0.75}},
        {"2", "left", "0.75", 2.0f, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blur);
        Bench bench;
        bench.project->bokeh()->setBlurAmount(c.blur);
        bench.project->bokeh()->setFocusPoint(Position2DData(c.x, c.y));
        QPointF point;
        float blur = -1.0f;
        bench.bokehMediator.getFocusParametersFromModel(point, blur);
        EXPECT_FLOAT_EQ(blur, c.expectedBlur);
        EXPECT_NEAR(point.x(), c.expectedPoint.x(), 1e-6);
        EXPECT_NEAR(point.y(), c.expectedPoint.y(), 1e-6);
    }
}

} // namespace
