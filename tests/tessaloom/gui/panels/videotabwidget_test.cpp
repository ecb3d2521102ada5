#include "tessaloom/gui/panels/videotabwidget.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"
#include "tessaloom/gui/views/splitimagepreviewwidget.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"

#include "video/mp4videoencoder.h"
#include "video/videoreader.h"
#include "video/webmvideoencoder.h"

#include "common/statuscontroller.h"

#include <QAction>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>

#include <atomic>

namespace {
// Frame i is a flat picture whose red is 10 i.
VideoTabWidget::Frames frames(int count, QSize size = {64, 48}) {
    VideoTabWidget::Frames result;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(10 * i, 40, 40));
        result.push_back(image);
    }
    return result;
}

// The red of the picture a preview shows, as a frame number.
int shownFrame(const ImagePreviewWidget* preview) {
    const QImage shown = preview->imageWidget()->pixmap().toImage();
    if (shown.isNull())
        return -1;
    return (qRed(shown.pixel(shown.width() / 2, shown.height() / 2)) + 5) / 10;
}

class VideoTabWidgetTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        tab.resize(640, 480);
        tab.show();
    }
    void waitForLoads() {
        EXPECT_TRUE(waitUntil([this] { return !tab.isBusy(); }, 20000)) << "waiting for the loads to end";
    }
    QStringList writeFrames(int count, const QString& stem) {
        QStringList paths;
        const VideoTabWidget::Frames images = frames(count);
        for (int i = 0; i < count; ++i) {
            paths << path(QStringLiteral("%1_%2.png").arg(stem).arg(i, 3, 10, QChar('0')));
            EXPECT_TRUE(images[static_cast<std::size_t>(i)].save(paths.back()));
        }
        return paths;
    }

    VideoTabWidget tab;
};
} // namespace

TEST_F(VideoTabWidgetTest, OneSliderStepsThroughBothSequences) {
    EXPECT_FALSE(tab.frameSlider()->isEnabled());
    EXPECT_EQ(tab.frameSlider()->maximum(), 0);

    tab.horizontalSplitAction()->trigger();
    QSignalSpy loaded(&tab, &VideoTabWidget::frames1Loaded);
    tab.setFrames(frames(10));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(tab.image1Action()->isChecked());
    EXPECT_TRUE(tab.splitPreview()->isSingleMode());

    tab.loadFiles(2, writeFrames(25, "second"));
    waitForLoads();
    ASSERT_EQ(tab.frames2().size(), 25u);
    EXPECT_TRUE(tab.image1Action()->isChecked()); // a second sequence keeps the view mode
    EXPECT_TRUE(tab.frameSlider()->isEnabled());
    EXPECT_EQ(tab.frameSlider()->maximum(), 24);
    EXPECT_EQ(tab.frameSlider()->value(), 0);

    tab.frameSlider()->setValue(24);
    EXPECT_EQ(shownFrame(tab.preview1()), 9);
    EXPECT_EQ(shownFrame(tab.preview2()), 24);
    tab.frameSlider()->setValue(3);
    EXPECT_EQ(shownFrame(tab.preview1()), 3);

    tab.setFrames({});
    EXPECT_TRUE(tab.frames1().empty());
    EXPECT_EQ(tab.frameSlider()->maximum(), 24);
    EXPECT_EQ(tab.frameSlider()->value(), 0);
}

TEST_F(VideoTabWidgetTest, NoFramesLeaveTheSliderOff) {
    tab.setFrames({});
    EXPECT_FALSE(tab.frameSlider()->isEnabled());
    EXPECT_EQ(tab.frameSlider()->minimum(), 0);
    EXPECT_EQ(tab.frameSlider()->maximum(), 0);
}

TEST_F(VideoTabWidgetTest, AVideoFirstIsReadAloneWhateverTheCaseOfItsSuffix) {
    const QString mp4 = path("clip.MP4");
    Mp4VideoEncoder mp4Encoder(mp4, 64, 48, 24, false, path("work"));
    const QString webm = path("clip.webm");
    WebmVideoEncoder webmEncoder(webm, 64, 48, 24, false, path("work"));
    for (VideoEncoder* encoder : std::initializer_list<VideoEncoder*>{&mp4Encoder, &webmEncoder}) {
        encoder->begin();
        for (const QImage& frame : frames(3))
            encoder->addFrame(frame);
        encoder->end();
        ASSERT_TRUE(encoder->errorString().isEmpty()) << encoder->errorString().toStdString();
    }
    const QStringList pngs = writeFrames(4, "still");

    const struct {
        QStringList chosen;
        std::size_t frames;
    } cases[] = {{{mp4}, 3}, {QStringList{webm} + pngs, 3}, {pngs, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.join(", ").toStdString());
        tab.loadFiles(1, c.chosen);
        waitForLoads();
        EXPECT_EQ(tab.frames1().size(), c.frames);
    }
}

// The reader's message, from a missing image or its memory cap, is shown; the view ends empty.
TEST_F(VideoTabWidgetTest, AFailedLoadIsShownAndLeavesTheViewEmpty) {
    QFile text(path("broken.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    const QStringList good = writeFrames(2, "good");
    const struct {
        QStringList paths;
        std::size_t memoryLimit;
        QString message;
    } cases[] = {
        {QStringList(good) << path("broken.png"), VideoReader::DefaultMemoryLimit,
         "Cannot read view " + path("broken.png") + ": "},
        {good, 100, "Frames exceed the memory limit of 0.0 MiB: "},
    };
    for (const auto& c : cases) {
        tab.setFrames(frames(4));
        tab.verticalSplitAction()->trigger();
        auto release = std::make_shared<std::atomic<bool>>(false);
        ModalHelper modal;
        modal.answer([release](QWidget*) { *release = true; }).pressButton("OK");
        tab.startLoad(1, [c, release](std::shared_ptr<StatusController> controller) {
            while (!*release)
                QThread::msleep(5);
            return VideoReader::readImageSequence(c.paths, std::move(controller), c.memoryLimit);
        });
        EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 10000)) << "waiting for the answers";
        waitForLoads();
        EXPECT_EQ(modal.seen(0).title, "Loading video");
        EXPECT_EQ(modal.seen(1).title, "Load Error");
        EXPECT_TRUE(modal.seen(1).text.startsWith(c.message)) << modal.seen(1).text.toStdString();
        EXPECT_TRUE(tab.frames1().empty());
        EXPECT_EQ(shownFrame(tab.preview1()), -1);
        EXPECT_FALSE(tab.frameSlider()->isEnabled());
    }
}

TEST_F(VideoTabWidgetTest, CancellingALoadShowsNothingAndEmptiesTheView) {
    tab.setFrames(frames(4));
    ModalHelper modal;
    modal.pressButton("Cancel");
    tab.startLoad(1, [](std::shared_ptr<StatusController> controller) -> VideoTabWidget::LoadResult {
        for (int waited = 0; !controller->isInterrupted() && waited < 15000; waited += 5)
            QThread::msleep(5);
        return std::unexpected(QStringLiteral("Cancelled"));
    });
    EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 10000)) << "waiting for the answers";
    waitForLoads();
    EXPECT_EQ(modal.seen(0).title, "Loading video");
    EXPECT_TRUE(tab.frames1().empty());
    EXPECT_EQ(shownFrame(tab.preview1()), -1);
    EXPECT_FALSE(tab.frameSlider()->isEnabled());
}

// At a fixed zoom frames are scaled on the pool: the frame under way is shown,
// then only the last one asked for.
TEST_F(VideoTabWidgetTest, LatestFrameWinsUnderAFixedZoom) {
    tab.setFrames(frames(10, {800, 600}));
    tab.preview1()->zoomIn();
    ASSERT_FALSE(tab.preview1()->isFitToWindow());
    QSignalSpy shown(tab.preview1(), &ImagePreviewWidget::viewUpdated);
    for (int index = 1; index <= 9; ++index)
        tab.frameSlider()->setValue(index);
    waitForLoads();
    EXPECT_EQ(shownFrame(tab.preview1()), 9);
    EXPECT_EQ(tab.frameSlider()->value(), 9);
    EXPECT_LE(shown.count(), 3);
}
