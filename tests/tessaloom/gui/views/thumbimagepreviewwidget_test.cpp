/*
 * Checks how ThumbImagePreviewWidget turns image blobs into a picture when the decoding waits on
 * Qt's global thread pool. Where the timing matters, a test blocks that pool with a
 * HeldGlobalPool, feeds the widget, opens the pool and lets the decodes run. The widget's own log
 * lines, gathered by a MessageCapture, tell which decodes ran and in what order, while a
 * QSignalSpy counts the blob changes. Results arrive later than the call that asked for them, so
 * the tests wait for a log line or for the pixmap before they judge the view.
 */
#include "common/messagecapture.h"
#include "generationfixtures.h"
#include "viewfixtures.h"
#include "support/qtprinters.h"

#include "common/imageutils.h"
#include "tessaloom/gui/views/imagewidget.h"
#include "tessaloom/gui/views/thumbimagepreviewwidget.h"

#include <QAction>
#include <QPixmap>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

using generationfixtures::waitUntil;

namespace {

// Holds the global pool's only thread, so that decodes wait in its queue until opened.
class HeldGlobalPool {
public:
    HeldGlobalPool()
        : m_pool(QThreadPool::globalInstance())
        , m_previousMax(m_pool->maxThreadCount()) {
        // Work left over from earlier tests must end first, or it could still hold threads when
        // the limit drops to one.
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] {
            m_started.release();
            m_gate.acquire();
        });
        // The constructor returns only when the blocking task is running on the single thread, so
        // a decode queued afterwards cannot start before open().
        m_started.acquire();
    }
    // The gate must open before waitForDone(), which would otherwise wait forever for the blocked
    // task. That wait also keeps the semaphores alive until the task, which uses them through
    // this, has finished.
    ~HeldGlobalPool() {
        open();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_previousMax);
    }
    // Tests open the pool by hand and the destructor calls this again; the flag keeps it to one
    // release for the task's one acquire.
    void open() {
        if (!m_opened) {
            m_opened = true;
            m_gate.release();
        }
    }

private:
    QThreadPool* m_pool;
    int m_previousMax;
    QSemaphore m_started;
    QSemaphore m_gate;
    bool m_opened = false;
};

QByteArray blobOf(const QSize& size) { return ImageUtils::imageToBlob(viewfixtures::filled(size)); }

// Keeps the messages that contain the class prefix, so unrelated output cannot disturb the counts.
QStringList previewLines(const MessageCapture& capture) {
    return capture.messages().filter("ThumbImagePreviewWidget::");
}

// Matches by prefix, so a caller can leave off the part of a line that varies, such as the size or
// the flags.
QStringList linesStarting(const MessageCapture& capture, const QString& start) {
    QStringList lines;
    for (const QString& line : previewLines(capture)) {
        if (line.startsWith(start))
            lines.append(line);
    }
    return lines;
}

bool showsPicture(const ThumbImagePreviewWidget& preview) {
    return !preview.imageWidget()->pixmap().isNull();
}

} // namespace

// The first blob starts a decode, and the two that follow find it running and merely ask for an
// update. When the decode of a ends, one new decode takes the blob held by then, which is c, so b
// is announced but never decoded.
TEST(ThumbImagePreviewWidgetTest, BlobsArrivingDuringADecodeFoldIntoOneDecodeOfTheLatest) {
    ThumbImagePreviewWidget preview;
    preview.resize(300, 200);
    QSignalSpy changed(&preview, &ThumbImagePreviewWidget::imageBlobChanged);
    MessageCapture capture;
    const QByteArray a = blobOf(QSize(40, 30));
    const QByteArray b = blobOf(QSize(50, 30));
    const QByteArray c = blobOf(QSize(60, 30));
    {
        HeldGlobalPool held;
        preview.setImageBlob(a);
        preview.setImageBlob(b);
        preview.setImageBlob(c);
        // The getter already returns the newest blob although nothing has been decoded yet.
        EXPECT_EQ(preview.getImageBlob(), c);
        held.open();
        // Two results are due: 40 x 30 for a, then 60 x 30 for c.
        ASSERT_TRUE(waitUntil([&] {
            return linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - image size:").size() ==
                   2;
        }));
    }
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.at(0).at(0).toByteArray(), a);
    EXPECT_EQ(changed.at(2).at(0).toByteArray(), c);
    const QString start = "ThumbImagePreviewWidget::generateImage - starting new generation, blob size:";
    EXPECT_EQ(linesStarting(capture, start), (QStringList{start + " " + QString::number(a.size()),
                                                          start + " " + QString::number(c.size())}));
    // One line each for b and c, which both arrived while a was waiting in the pool.
    EXPECT_EQ(linesStarting(
                  capture, "ThumbImagePreviewWidget::generateImage - watcher running, setting updateRequired")
                  .size(),
              2);
    // The first result carries updateRequired: true and leads to the second decode; the second
    // carries false, which ends the chain.
    EXPECT_EQ(linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - image size:"),
              (QStringList{
                  "ThumbImagePreviewWidget::imageGenerated - image size: QSize(40, 30) null: false "
                  "updateRequired: true",
                  "ThumbImagePreviewWidget::imageGenerated - image size: QSize(60, 30) null: false "
                  "updateRequired: false",
              }));
    EXPECT_EQ(
        linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - update required, regenerating")
            .size(),
        1);
    EXPECT_TRUE(showsPicture(preview));
    EXPECT_EQ(previewLines(capture).first(), "ThumbImagePreviewWidget::setImageBlob - blob size: " +
                                                 QString::number(a.size()) + " watcher running: false");
}

// A reset behaves like one more update: the pending 40 x 30 decode still reports its result, then
// the emptied blob is decoded to a null 0 x 0 image. Without that second round the old picture
// would come back after the reset.
TEST(ThumbImagePreviewWidgetTest, ResetDuringADecodeEndsEmpty) {
    ThumbImagePreviewWidget preview;
    preview.resize(300, 200);
    QSignalSpy changed(&preview, &ThumbImagePreviewWidget::imageBlobChanged);
    MessageCapture capture;
    {
        HeldGlobalPool held;
        preview.setImageBlob(blobOf(QSize(40, 30)));
        preview.reset();
        EXPECT_TRUE(preview.getImageBlob().isEmpty());
        held.open();
        ASSERT_TRUE(waitUntil([&] {
            return linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - image size:").size() ==
                   2;
        }));
    }
    // The one signal comes from setImageBlob; reset() clears the blob without announcing it.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(capture.contains("ThumbImagePreviewWidget::reset"));
    EXPECT_TRUE(
        linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - image size:")
            .last()
            .startsWith("ThumbImagePreviewWidget::imageGenerated - image size: QSize(0, 0) null: true"));
    EXPECT_FALSE(showsPicture(preview));
}

TEST(ThumbImagePreviewWidgetTest, EmptyOrUndecodableBlobsEmptyTheView) {
    const QByteArray blobs[] = {QByteArray(), QByteArray("no picture at all")};
    for (const QByteArray& bad : blobs) {
        ThumbImagePreviewWidget preview;
        preview.resize(300, 200);
        preview.setImageBlob(blobOf(QSize(40, 30)));
        // The good picture has to be visible first, otherwise the later check for an empty view
        // would pass before the bad blob had any effect.
        ASSERT_TRUE(waitUntil([&] { return showsPicture(preview); }));
        MessageCapture capture;
        preview.setImageBlob(bad);
        ASSERT_TRUE(waitUntil([&] { return !showsPicture(preview); }));
        // The blob is kept as given even when no picture can be made from it.
        EXPECT_EQ(preview.getImageBlob(), bad);
    }
    // A fresh preview's reset decodes nothing into an empty view and says nothing.
    ThumbImagePreviewWidget fresh;
    QSignalSpy changed(&fresh, &ThumbImagePreviewWidget::imageBlobChanged);
    MessageCapture capture;
    fresh.reset();
    // Even this reset ends in imageGenerated, so waiting for its line puts the checks after the
    // decode.
    ASSERT_TRUE(waitUntil([&] { return capture.contains("ThumbImagePreviewWidget::imageGenerated"); }));
    EXPECT_FALSE(showsPicture(fresh));
    EXPECT_TRUE(changed.isEmpty());
}

// An equal blob is not skipped. Each round waits for its own result, so the second call finds no
// running decode and cannot be folded into the first: the count goes to 1, then to 2.
TEST(ThumbImagePreviewWidgetTest, TheSameBlobTwiceIsDecodedTwice) {
    ThumbImagePreviewWidget preview;
    QSignalSpy changed(&preview, &ThumbImagePreviewWidget::imageBlobChanged);
    MessageCapture capture;
    const QByteArray a = blobOf(QSize(40, 30));
    for (int i = 0; i < 2; ++i) {
        preview.setImageBlob(a);
        ASSERT_TRUE(waitUntil([&] {
            return linesStarting(capture, "ThumbImagePreviewWidget::imageGenerated - image size:").size() ==
                   i + 1;
        }));
    }
    EXPECT_EQ(changed.size(), 2);
}

TEST(ThumbImagePreviewWidgetTest, DestroyedDuringADecodeRunsNoSlot) {
    MessageCapture capture;
    {
        HeldGlobalPool held;
        auto* preview = new ThumbImagePreviewWidget;
        preview->setImageBlob(blobOf(QSize(40, 30)));
        // The widget dies while its decode is still queued behind the gate; the decode can run
        // only after open().
        delete preview;
        held.open();
    }
    // Leaving the block has waited for the pool, so a notice of the finished decode would be in
    // the event queue by now and would be delivered here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.contains("ThumbImagePreviewWidget::generateImage - starting new generation"));
    EXPECT_FALSE(capture.contains("ThumbImagePreviewWidget::imageGenerated"));
}

// The preview keeps its own list, in which the same action may stand twice, and leaves QWidget's
// list empty.
TEST(ThumbImagePreviewWidgetTest, ActionsKeepTheOrderOfAdding) {
    ThumbImagePreviewWidget preview;
    QAction first("first");
    QAction second("second");
    EXPECT_TRUE(preview.actions().isEmpty());
    preview.addAction(&first);
    preview.addAction(&second);
    preview.addAction(&first);
    EXPECT_EQ(preview.actions(), (QList<QAction*>{&first, &second, &first}));
    EXPECT_TRUE(preview.QWidget::actions().isEmpty());
    // The mediators know the preview only by its container face.
    QObject* object = &preview;
    EXPECT_EQ(qobject_cast<ImagePreviewWidget*>(object), &preview);
    // qt_metacast looks the interface up by its name at run time and returns null if the class
    // does not declare it.
    EXPECT_NE(object->qt_metacast("ImageContainer"), nullptr);
}
