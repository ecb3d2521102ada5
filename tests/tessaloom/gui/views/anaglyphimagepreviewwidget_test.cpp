#include "viewfixtures.h"

#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QAction>
#include <QBuffer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <functional>

using namespace viewfixtures;

namespace {

// Loss-free blobs, so that results can be compared exactly.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage gradient(const QSize& size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + seed) % 256, (y * 5 + seed * 3) % 256, (x + y + seed * 11) % 256));
    }
    return image;
}

QImage combined(AnaglyphImagePreviewMode mode, const QImage& left, const QImage& right) {
    switch (mode) {
    case GRAYSCALE: return ImageUtils::grayAnaglyph(left, right);
    case COLORED: return ImageUtils::colorAnaglyph(left, right);
    case BALANCED: return ImageUtils::balancedAnaglyph(left, right);
    case OVERLAPPED: return ImageUtils::mix(left, right, 0.5);
    }
    return {};
}

// Holds the global pool's only thread until released, so that a combination
// started meanwhile stays running.
class PoolBlocker {
public:
    PoolBlocker()
        : m_maxThreads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        m_blocker = QtConcurrent::run([this] { m_gate.acquire(); });
    }
    ~PoolBlocker() {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_maxThreads);
    }
    void release() {
        if (!m_released) {
            m_gate.release();
            m_blocker.waitForFinished();
            m_released = true;
        }
    }

private:
    int m_maxThreads;
    QSemaphore m_gate;
    QFuture<void> m_blocker;
    bool m_released = false;
};

// Left half one colour, right half another.
QImage halves(const QSize& size, QRgb first, QRgb second) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x < size.width() / 2 ? first : second;
    }
    return image;
}

QRgb combinedPixel(AnaglyphImagePreviewMode mode, QRgb left, QRgb right) {
    QImage l(1, 1, QImage::Format_RGB32);
    QImage r(1, 1, QImage::Format_RGB32);
    l.setPixel(0, 0, left);
    r.setPixel(0, 0, right);
    return combined(mode, l, r).pixel(0, 0);
}

std::string hex(QRgb pixel) { return QString::number(pixel & 0xFFFFFFu, 16).toStdString(); }

QImage shownImage(const AnaglyphImagePreviewWidget& preview) {
    return preview.imageWidget()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(AnaglyphImagePreviewWidgetTest, CombinesTheViewsThatArePresentInEveryMode) {
    const QImage left = gradient(QSize(40, 30), 1);
    const QImage right = gradient(QSize(40, 30), 2);
    const QImage other = gradient(QSize(30, 40), 3);
    struct Case {
        const char* name;
        QByteArray left, right;
        std::function<QImage(AnaglyphImagePreviewMode)> expected;
    };
    const Case cases[] = {
        {"both views", png(left), png(right), [&](auto mode) { return combined(mode, left, right); }},
        {"left only", png(left), {}, [&](auto mode) { return combined(mode, left, left); }},
        {"right only", {}, png(right), [&](auto mode) { return combined(mode, right, right); }},
        // Stretched to the left view's frame by Qt's smooth scaling, as the print stretches views.
        {"different sizes", png(left), png(other),
         [&](auto mode) {
             return combined(mode, left,
                             other.scaled(left.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
         }},
        {"undecodable right", png(left), "not an image",
         [&](auto mode) { return combined(mode, left, left); }},
        {"none", {}, {}, [](auto) { return QImage(); }},
    };
    for (const Case& c : cases) {
        for (AnaglyphImagePreviewMode mode : {GRAYSCALE, COLORED, BALANCED, OVERLAPPED}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            const QImage result = AnaglyphImagePreviewWidget::generateAnaglyh(c.left, c.right, mode);
            const QImage expected = c.expected(mode);
            EXPECT_EQ(result.isNull(), expected.isNull());
            EXPECT_EQ(result, expected);
        }
    }
}

// Each half of the combined picture pairs the matching halves of both views, whatever the right
// view's size: read back at the middle of each half, far from the seam that smooth scaling blurs.
TEST(AnaglyphImagePreviewWidgetTest, TheRightViewIsStretchedOntoTheLeftOneInEveryMode) {
    const QRgb leftColours[] = {qRgb(200, 40, 90), qRgb(60, 170, 20)};
    const QRgb rightColours[] = {qRgb(10, 150, 220), qRgb(240, 30, 120)};
    const QSize leftSize(40, 30);
    const auto leftView = [&] { return png(halves(leftSize, leftColours[0], leftColours[1])); };
    const auto rightView = [&](QSize size) { return png(halves(size, rightColours[0], rightColours[1])); };
    enum class Pairs { Both, LeftAlone, RightAlone };
    const struct {
        const char* name;
        QByteArray left, right;
        QSize size; // of the combined picture
        Pairs pairs;
    } cases[] = {
        {"equal sizes", leftView(), rightView(leftSize), leftSize, Pairs::Both},
        {"right of double size", leftView(), rightView(QSize(80, 60)), leftSize, Pairs::Both},
        {"right of half size", leftView(), rightView(QSize(20, 15)), leftSize, Pairs::Both},
        {"right wider", leftView(), rightView(QSize(200, 20)), leftSize, Pairs::Both},
        {"right upright", leftView(), rightView(QSize(30, 40)), leftSize, Pairs::Both},
        {"right missing", leftView(), {}, leftSize, Pairs::LeftAlone},
        {"right undecodable", leftView(), "not an image", leftSize, Pairs::LeftAlone},
        {"left missing", {}, rightView(QSize(80, 60)), QSize(80, 60), Pairs::RightAlone},
    };
    for (const auto& c : cases) {
        for (AnaglyphImagePreviewMode mode : {GRAYSCALE, COLORED, BALANCED, OVERLAPPED}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            const QImage result = AnaglyphImagePreviewWidget::generateAnaglyh(c.left, c.right, mode);
            ASSERT_EQ(result.size(), c.size);
            for (int half : {0, 1}) {
                const QRgb left = c.pairs == Pairs::RightAlone ? rightColours[half] : leftColours[half];
                const QRgb right = c.pairs == Pairs::LeftAlone ? leftColours[half] : rightColours[half];
                const QRgb shown = result.pixel(c.size.width() * (1 + 2 * half) / 4, c.size.height() / 2);
                EXPECT_EQ(hex(shown), hex(combinedPixel(mode, left, right))) << "half " << half;
                if (mode == COLORED) {
                    EXPECT_EQ(qRed(shown), qRed(left)) << "red from the left view";
                    EXPECT_EQ(qGreen(shown), qGreen(right)) << "cyan from the right view";
                    EXPECT_EQ(qBlue(shown), qBlue(right)) << "cyan from the right view";
                }
            }
        }
    }
}

TEST(AnaglyphImagePreviewWidgetTest, ViewsOfDifferentSizesAreCombinedOnThePool) {
    const QImage left = gradient(QSize(40, 30), 1);
    const QImage right = gradient(QSize(80, 60), 2);
    AnaglyphImagePreviewWidget preview;
    preview.resize(200, 150);
    QList<QImage> results;
    QObject::connect(&preview, &AnaglyphImagePreviewWidget::anaglyphShown, &preview,
                     [&] { results.append(shownImage(preview)); });
    {
        PoolBlocker blocker;
        preview.setRightImageBlob(png(right));
        preview.setLeftImageBlob(png(left));
        EXPECT_TRUE(preview.isGenerating()) << "nothing combined on the GUI thread";
        EXPECT_TRUE(results.isEmpty());
        blocker.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
    }
    const QImage expected = ImageUtils::colorAnaglyph(
        left, right.scaled(left.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    preview.setAnaglyphPreviewMode(COLORED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 5000));
    EXPECT_EQ(results.last(),
              expected.scaled(results.last().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32));
}

TEST(AnaglyphImagePreviewWidgetTest, ShowsTheBalancedAnaglyphByDefaultAndClearsOnReset) {
    AnaglyphImagePreviewWidget preview;
    EXPECT_EQ(preview.anaglyphPreviewMode(), BALANCED);
    EXPECT_TRUE(preview.colorAction()->isChecked());
    EXPECT_EQ(preview.actions(),
              (QList<QAction*>{preview.colorAction(), preview.grayAction(), preview.overlappedAction()}));
    EXPECT_EQ(preview.grayAction()->toolTip(), "Grayscale anaglyph");
    EXPECT_FALSE(preview.isGenerating());

    QSignalSpy shown(&preview, &AnaglyphImagePreviewWidget::anaglyphShown);
    preview.setLeftImageBlob(png(gradient(QSize(40, 30), 1)));
    ASSERT_TRUE(shown.wait(5000));
    preview.setRightImageBlob(png(gradient(QSize(40, 30), 2)));
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_FALSE(preview.imageWidget()->pixmap().isNull());

    preview.reset();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(preview.imageWidget()->pixmap().isNull());
}

TEST(AnaglyphImagePreviewWidgetTest, ModeChosenDuringARunShowsTheOldResultThenTheNewOne) {
    const QImage left = gradient(QSize(40, 30), 1);
    const QImage right = gradient(QSize(40, 30), 2);
    AnaglyphImagePreviewWidget preview;
    preview.resize(200, 150);
    QList<QImage> results;
    QObject::connect(&preview, &AnaglyphImagePreviewWidget::anaglyphShown, &preview,
                     [&] { results.append(shownImage(preview)); });
    {
        PoolBlocker blocker;
        preview.setLeftImageBlob(png(left));
        preview.setRightImageBlob(png(right));
        preview.grayAction()->trigger();
        EXPECT_TRUE(preview.isGenerating());
        blocker.release();
        ASSERT_TRUE(waitUntilEqual([&] { return results.size(); }, 2, 5000)) << "waiting for both results";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(results.size(), 2);
    const QSize shown = results.at(0).size();
    const auto scaled = [&](const QImage& image) {
        return image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    // The first run had only the left view; the coalesced run combines both in gray.
    EXPECT_EQ(results.at(0), scaled(ImageUtils::balancedAnaglyph(left, left)));
    EXPECT_EQ(results.at(1), scaled(ImageUtils::grayAnaglyph(left, right)));
    EXPECT_EQ(preview.anaglyphPreviewMode(), GRAYSCALE);
}

TEST(AnaglyphImagePreviewWidgetTest, ChangesDuringARunCostOneMoreRunWithTheLastInputs) {
    AnaglyphImagePreviewWidget preview;
    preview.resize(200, 150);
    QSignalSpy shown(&preview, &AnaglyphImagePreviewWidget::anaglyphShown);
    QList<QImage> results;
    QObject::connect(&preview, &AnaglyphImagePreviewWidget::anaglyphShown, &preview,
                     [&] { results.append(shownImage(preview)); });
    const QImage last = gradient(QSize(40, 30), 9);
    {
        PoolBlocker blocker;
        preview.setLeftImageBlob(png(gradient(QSize(40, 30), 1)));
        preview.setLeftImageBlob(png(gradient(QSize(40, 30), 2)));
        preview.setLeftImageBlob(png(gradient(QSize(40, 30), 3)));
        preview.setLeftImageBlob(png(last));
        blocker.release();
        ASSERT_TRUE(waitUntilEqual([&] { return shown.count(); }, 2, 5000))
            << "waiting for both runs to show";
    }
    QueuedEvents::deliver(50);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_FALSE(preview.isGenerating());
    const QImage expected = ImageUtils::balancedAnaglyph(last, last)
                                .scaled(results.last().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(results.last(), expected);
}
