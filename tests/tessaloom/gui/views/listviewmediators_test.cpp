/*
 * Checks the mediators that carry selections and picture changes from the strips to the previews.
 * Recording containers take the place of the previews and turn each call into a log string, and
 * the views hold marked texts as pictures, so an entry tells which picture of which view arrived.
 * A test picks a row in the view or announces a role on a FileData, then compares the log. The
 * last test joins real widgets and counts their mode signals instead.
 */
#include "generationfixtures.h"
#include "viewfixtures.h"
#include "support/qtprinters.h"

#include "tessaloom/gui/views/anaglyphimagecontainer.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/anaglyphlistviewmediator.h"
#include "tessaloom/gui/views/compositeimagelistviewmediator.h"
#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/imagecontainer.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Writes to a log owned by the caller, so that its calls and the mediator's signals land in one
// list and their relative order can be checked.
struct RecordingContainer final : ImageContainer {
    explicit RecordingContainer(QStringList* log)
        : log(log) {}
    void setImageBlob(const QByteArray& blob) override { log->append("set:" + QString::fromUtf8(blob)); }
    void reset() override { log->append("reset"); }
    QStringList* log;
};

struct RecordingAnaglyphContainer final : AnaglyphImageContainer {
    void setRightImageBlob(const QByteArray& blob) override {
        log.append("right:" + QString::fromUtf8(blob));
    }
    void setLeftImageBlob(const QByteArray& blob) override { log.append("left:" + QString::fromUtf8(blob)); }
    void reset() override { log.append("reset"); }
    QStringList log;
};

// Views A, B, C whose pictures are the texts img-X, dep-X and ref-X; nothing is generated behind them.
std::shared_ptr<FilesData> markedViews() {
    auto files = viewfixtures::views("ABC");
    for (const auto& file : *files) {
        const QString name = file->fileName();
        file->setImage(("img-" + name).toUtf8());
        file->setDepthImage(("dep-" + name).toUtf8());
        file->setBokehImage(("ref-" + name).toUtf8());
    }
    return files;
}

struct Strip {
    Strip() {
        // The inert factory is in place before the files are bound, so that no real generator gets
        // to replace the marked texts.
        model.setImagesGeneratorFactory(std::make_unique<generationfixtures::InertFactory>());
        model.setModel(files, {});
    }
    std::shared_ptr<FilesData> files = markedViews();
    ImageListViewModel model;
};

// Member order matters: the container takes the address of the log, and the mediator takes the
// view and the container, so each is declared after what it needs and destroyed before it.
struct ThumbBench : Strip {
    ThumbBench() {
        // Connected before the view gets its model, because binding already makes the first row
        // current and that announcement has to be logged too.
        QObject::connect(&mediator, &ThumbListViewMediator::currentFileChanged,
                         [this](std::shared_ptr<FileData> file) {
                             log.append("changed:" + (file ? file->fileName() : QString("null")));
                         });
        view.setModel(&model);
    }
    void select(int row) { view.setCurrentIndex(model.index(row, 0)); }

    QStringList log;
    ThumbListView view;
    RecordingContainer container{&log};
    ThumbListViewMediator mediator{&model, &view, &container};
};

// Shares the trigger field with the FileData roles, so it has to differ from the roles listed in
// the table.
constexpr int SELECT = 0;

// One row of the table: the flags are put on all three views, then the trigger is fired and the
// log must equal the expected entries exactly. An empty list means that the preview is left alone.
struct MediatorCase {
    PreviewImageMode mode;
    bool thumbnailReady;
    bool depthReady;
    bool refocusedEmpty;
    int trigger; // SELECT, or the role announced
    bool current; // the trigger concerns the current view (B) or another one (C)
    QStringList expected;
};

} // namespace

TEST(ThumbListViewMediatorTest, ShowsThePictureOfTheModeWhenReadyOrAnnounced) {
    // REFOCUSED depends on the thumbnail flag, not on the depth flag: thumbnail ready and depth
    // not ready gives ref-B, the reverse gives a reset. If the refocused picture is empty, the
    // normal picture img-B is shown in its place.
    const MediatorCase cases[] = {
        {NORMAL, true, false, false, SELECT, true, {"set:img-B"}},
        {NORMAL, false, true, false, SELECT, true, {"reset"}},
        {DEPTH, true, true, false, SELECT, true, {"set:dep-B"}},
        {DEPTH, true, false, false, SELECT, true, {"reset"}},
        {REFOCUSED, true, false, false, SELECT, true, {"set:ref-B"}},
        {REFOCUSED, true, false, true, SELECT, true, {"set:img-B"}},
        {REFOCUSED, false, true, false, SELECT, true, {"reset"}},
        // Announcements do not look at readiness; only the mode's role of the current view counts.
        {NORMAL, false, false, false, FileData::ImageRole, true, {"set:img-B"}},
        {NORMAL, true, false, false, FileData::ImageRole, false, {}},
        {NORMAL, true, false, false, FileData::RefocusedImageRole, true, {}},
        {NORMAL, true, false, false, FileData::DepthImageRole, true, {}},
        {DEPTH, false, false, false, FileData::DepthImageRole, true, {"set:dep-B"}},
        {DEPTH, true, true, false, FileData::ImageRole, true, {}},
        {DEPTH, true, true, false, FileData::DepthImageRole, false, {}},
        {REFOCUSED, false, false, false, FileData::RefocusedImageRole, true, {"set:ref-B"}},
        {REFOCUSED, true, false, true, FileData::RefocusedImageRole, true, {"set:img-B"}},
        {REFOCUSED, true, false, false, FileData::ImageRole, true, {}},
        {REFOCUSED, true, false, false, FileData::RefocusedImageRole, false, {}},
    };
    for (const MediatorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " trigger " << c.trigger << " current "
                                        << c.current << " ready " << c.thumbnailReady << c.depthReady);
        // A new bench for each case keeps the selection, mode and flags of one row out of the
        // next.
        ThumbBench bench;
        bench.mediator.setPreviewMode(c.mode);
        for (const auto& file : *bench.files) {
            file->setThumbnailGenerated(c.thumbnailReady);
            file->setDepthThumbnailGenerated(c.depthReady);
            if (c.refocusedEmpty)
                file->setBokehImage({});
        }
        if (c.trigger == SELECT) {
            // Drops what binding the strip and setting the mode have logged, so that only the
            // selection of B remains.
            bench.log.clear();
            bench.select(1);
            // The change of view is announced before its picture is set or the preview is reset.
            EXPECT_EQ(bench.log, QStringList{"changed:B"} + c.expected);
            // The same mode again redisplays the current view.
            bench.log.clear();
            bench.mediator.setPreviewMode(c.mode);
            EXPECT_EQ(bench.log, c.expected);
            continue;
        }
        // B is made current first and its entries are dropped; what follows comes from the
        // announcement alone, sent by B (row 1) or by C (row 2).
        bench.select(1);
        bench.log.clear();
        bench.files->item(c.current ? 1 : 2)->emitItemChanged(static_cast<FileData::Role>(c.trigger));
        EXPECT_EQ(bench.log, c.expected);
    }
}

TEST(ThumbListViewMediatorTest, DepthReadyFollowsTheCurrentViewInEveryMode) {
    for (const PreviewImageMode mode : {NORMAL, DEPTH, REFOCUSED}) {
        ThumbBench bench;
        bench.mediator.setPreviewMode(mode);
        bench.select(1);
        // The spy starts after the selection, so it counts only signals caused by the
        // announcements below.
        QSignalSpy ready(&bench.mediator, &ThumbListViewMediator::currentFileDepthReady);
        bench.files->item(2)->emitItemChanged(FileData::DepthImageRole);
        EXPECT_TRUE(ready.isEmpty()) << mode;
        bench.files->item(1)->emitItemChanged(FileData::DepthImageRole);
        ASSERT_EQ(ready.size(), 1) << mode;
        // Shared pointers compare by address, so this asks for the very same view object and not
        // for an equal one.
        EXPECT_EQ(ready.at(0).at(0).value<std::shared_ptr<FileData>>(), bench.files->item(1));
    }
}

TEST(ThumbListViewMediatorTest, AnEmptiedStripResetsBeforeAnnouncingNoView) {
    ThumbBench bench;
    // Binding the strip makes its first row current: announced, then shown.
    EXPECT_EQ(bench.log.mid(bench.log.size() - 2), (QStringList{"changed:A", "set:img-A"}));
    EXPECT_EQ(bench.mediator.currentFile(), bench.files->item(0));
    bench.log.clear();
    // The reset comes first, so whoever hears that no view is current finds the preview already
    // empty.
    bench.model.clear();
    EXPECT_EQ(bench.log, (QStringList{"reset", "changed:null"}));
    EXPECT_EQ(bench.mediator.currentFile(), nullptr);
    // With no view current a mode switch only empties the preview.
    bench.log.clear();
    bench.mediator.setPreviewMode(DEPTH);
    EXPECT_EQ(bench.log, QStringList{"reset"});
}

TEST(ThumbListViewMediatorTest, ACopyOfTheCurrentViewIsAnotherView) {
    ThumbBench bench;
    bench.model.insertItem(1, std::make_shared<FileData>(*bench.files->item(0)));
    // Cleared after the insertion, so the empty log below speaks for the announcement alone. Views
    // are told apart by object, not by content, or the copy would reload the preview of the
    // original.
    bench.log.clear();
    bench.files->item(1)->emitItemChanged(FileData::ImageRole);
    EXPECT_TRUE(bench.log.isEmpty());
}

TEST(AnaglyphListViewMediatorTest, SendsPicksOnceTheirPicturesExist) {
    Strip strip;
    strip.files->item(1)->setThumbnailGenerated(false);
    AnaglyphListView view;
    RecordingAnaglyphContainer container;
    // The mediator exists before the view gets its model, so it sees the first picks made by the
    // binding: view A for both eyes.
    AnaglyphListViewMediator mediator(&strip.model, &view, &container);
    view.setModel(&strip.model);
    EXPECT_EQ(container.log, (QStringList{"left:img-A", "right:img-A"}));

    // B has no picture yet: picking it sends nothing until its picture is stored.
    container.log.clear();
    view.setLeftIndex(strip.model.index(1, 0));
    // The pick is remembered at once even though nothing is sent; this is how the later
    // announcement of B finds its side.
    EXPECT_EQ(mediator.leftFileId(), strip.files->item(1)->id());
    EXPECT_TRUE(container.log.isEmpty());
    strip.files->item(1)->emitItemChanged(FileData::ThumbnailRole);
    EXPECT_TRUE(container.log.isEmpty());
    // B's thumbnail flag is still false here: the announcement of ImageRole is enough to send the
    // picture, while ThumbnailRole before it was not.
    strip.files->item(1)->emitItemChanged(FileData::ImageRole);
    EXPECT_EQ(container.log, QStringList{"left:img-B"});

    // One view for both eyes gets both sides on every change of its picture.
    view.setRightIndex(strip.model.index(1, 0));
    container.log.clear();
    strip.files->item(1)->emitItemChanged(FileData::ImageRole);
    EXPECT_EQ(container.log, (QStringList{"left:img-B", "right:img-B"}));

    // Losing a pick empties the preview; the remembered views stay.
    container.log.clear();
    // Called directly with an invalid index, so the view's own picks do not change. Of the two
    // announcements that follow, A's adds nothing because neither side remembers A, and B's still
    // serves both eyes.
    mediator.itemLeftSelectionChanged(QModelIndex());
    strip.files->item(0)->emitItemChanged(FileData::ImageRole);
    strip.files->item(1)->emitItemChanged(FileData::ImageRole);
    EXPECT_EQ(container.log, (QStringList{"reset", "left:img-B", "right:img-B"}));
}

TEST(CompositeImageListViewMediatorTest, AModeSwitchOnEitherSideReachesTheOtherOnce) {
    // The strips and previews become children of the widgets that show them.
    CompositeImageListViewWidget strips(new ThumbListView, new AnaglyphListView, {}, {});
    CompositeImagePreviewWidget previews(new ImagePreviewWidget, new ImagePreviewWidget);
    CompositeImageListViewMediator mediator(&strips, &previews);
    // The spies are attached after the mediator, so any matching of modes during its construction
    // is not counted.
    QSignalSpy stripChanges(&strips, &CompositeImageListViewWidget::previewModeChanged);
    QSignalSpy previewChanges(&previews, &DualImagePreviewWidget::previewModeChanged);

    strips.setPreviewMode(SECOND);
    EXPECT_EQ(previews.previewMode(), SECOND);
    // One signal on each side shows that the switch does not bounce: the other widget takes the
    // mode over, and its own signal does not start a second round.
    EXPECT_EQ(stripChanges.size(), 1);
    EXPECT_EQ(previewChanges.size(), 1);

    previews.setPreviewMode(FIRST);
    EXPECT_EQ(strips.previewMode(), FIRST);
    EXPECT_EQ(stripChanges.size(), 2);
    EXPECT_EQ(previewChanges.size(), 2);

    // FIRST is already the mode on both sides, so setting it again must emit nothing and both
    // counts stay at 2.
    strips.setPreviewMode(FIRST);
    EXPECT_EQ(stripChanges.size(), 2);
    EXPECT_EQ(previewChanges.size(), 2);
}
