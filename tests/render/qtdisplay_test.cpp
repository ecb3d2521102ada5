/*
 * Drives the interactive display as a user would and judges it from outside, through grabs of its
 * window and through its image and camera. The fixture lays the display over a parent of a known
 * colour and follows progress by the status signal. Tests render a small print, hand over an image
 * directly, or send wheel, key and mouse events.
 */
#include "printscene.h"

#include "render/qtdisplay.h"

#include "common/statusbuilder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {
constexpr int Width = 160;
constexpr int Height = 120;
// Neither white, black nor a colour of the print, so an unpainted pixel cannot be mistaken for a
// painted one.
const QRgb Beneath = qRgb(0, 128, 128);

// The display fills a parent with a known colour, so that what it leaves unpainted shows.
class QtDisplayTest : public ::testing::Test {
protected:
    QtDisplayTest() {
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(Beneath));
        parent.setPalette(palette);
        parent.resize(Width, Height);
        display->resize(Width, Height);
        parent.show();
        QObject::connect(display->statusController().get(), &StatusController::status, &parent,
                         [this](const Status& status) { lastPercent = status.getValue(); });
    }

    // Renders the print at the widget size: the settle delay passes first, so the scene's
    // only pass is the full-size one.
    void renderPrint(unsigned short samples = 4) {
        QTest::qWait(300);
        display->setSamples(samples);
        // The default clear look has no reflections and a black world, so a few samples give flat
        // colours that can be compared exactly.
        display->setupScene(scene.factory());
        display->renderScene();
        // lastPercent is not reset here, so a second call in the same test could find the old 100
        // and return too early.
        ASSERT_TRUE(QTest::qWaitFor([this] { return lastPercent == 100; }, 30000));
    }

    // Grabs the parent rather than the display, so that places the display leaves unpainted show
    // the parent's colour.
    QImage shot() { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void sendWheel(QPoint pixelDelta, QPoint angleDelta) {
        QWheelEvent event(QPointF(80, 60), QPointF(80, 60), pixelDelta, angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered at once rather than queued, so the camera can be checked as soon as this
        // returns.
        QApplication::sendEvent(display, &event);
    }

    // button is the one whose change caused the event, held the ones that are down; a move has no
    // button of its own, only held ones.
    void sendMouse(QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(position), QPointF(position), button, held, Qt::NoModifier);
        QApplication::sendEvent(display, &event);
    }

    // Declared first and so destroyed last: the temporary folder with the print stays until the
    // parent has deleted the display.
    PrintScene scene;
    QWidget parent;
    // Owned by the parent, which must be declared above it because this initialiser uses it.
    QtDisplay* display = new QtDisplay(&parent);
    int lastPercent = -1;
};

// Bounding box of the pixels that differ from the colour beneath.
QRect inkBox(const QImage& image) {
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel; if no pixel
    // differs, the box stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Beneath)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool holds(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}
} // namespace

TEST_F(QtDisplayTest, ShowsTheRenderedPrintUprightAtTheWidgetSize) {
    renderPrint();
    const QImage image = shot();
    EXPECT_EQ(display->image().size(), QSize(Width, Height));
    // The 2 inch panel fills about 83 % of the height, centred.
    EXPECT_EQ(image.pixel(55, 35), qRgb(254, 0, 0));
    // The panel is about 100 pixels square, from x = 30 to 130 and y = 10 to 110, so the four
    // points are the centres of its quadrants.
    EXPECT_EQ(image.pixel(105, 35), qRgb(0, 254, 0));
    EXPECT_EQ(image.pixel(55, 85), qRgb(0, 0, 254));
    EXPECT_EQ(image.pixel(105, 85), qRgb(254, 254, 254));
    EXPECT_EQ(image.pixel(3, Height - 3), qRgb(0, 0, 0)); // the black world
}

TEST_F(QtDisplayTest, AnImageOfAnotherSizeIsStretchedOverTheWholeWidget) {
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {{"quarter-size preview", {Width / 4, Height / 4}},
                          {"other aspect ratio", {30, 90}},
                          {"the widget's size", {Width, Height}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Red and green grow along the axes and blue alternates like a chessboard, so a shift by a
        // single pixel in one direction already counts as a mismatch.
        QImage frame(c.size, QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y,
                               qRgb(x * 255 / frame.width(), y * 255 / frame.height(), (x + y) % 2 * 255));
        display->setImage(frame);
        const QImage image = shot();
        // Nearest-neighbour scaling: widget pixel (x, y) shows the frame pixel under its centre.
        const int textBottom = QFontMetrics(display->font()).height() + 2;
        int mismatches = 0;
        for (int y = textBottom; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // For the 40 pixel wide preview, widget column 5 gives 11 * 40 / 320 = 1 in whole
                // numbers, so columns 4 to 7 all show frame column 1.
                const QPoint source((2 * x + 1) * frame.width() / (2 * Width),
                                    (2 * y + 1) * frame.height() / (2 * Height));
                mismatches += image.pixel(x, y) != frame.pixel(source);
            }
        // Rounding at the edges of the enlarged pixels may pick the neighbour.
        const bool sameSize = c.size == QSize(Width, Height);
        // 2400 of the 19200 pixels may differ when scaled, none at equal size.
        EXPECT_LE(mismatches, sameSize ? 0 : Width * Height / 8);
        // The last pixel must land in the last corner, so the image reaches the edges and does not
        // keep its own aspect ratio.
        EXPECT_EQ(image.pixel(Width - 1, Height - 1), frame.pixel(frame.width() - 1, frame.height() - 1));
    }
}

TEST_F(QtDisplayTest, ProgressTextIsCentredAtTheTopInWhiteWithABlackOutline) {
    QFont bold = display->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    const std::pair<int, const char*> cases[] = {
        {-1, "Complete 0%"}, {42, "Complete 42%"}, {100, "Complete 100%"}};
    for (const auto& [percent, text] : cases) {
        SCOPED_TRACE(text);
        // -1 sends no status and so checks the text shown before any progress came in.
        if (percent >= 0)
            display->statusController()->setStatus(
                StatusBuilder::builder()->setValue(static_cast<std::uint8_t>(percent))->build());
        const QImage image = shot();
        const QSize size = metrics.size(Qt::AlignCenter, text);
        const QRect expected((Width - size.width()) / 2, 0, size.width(), size.height());
        const QRect ink = inkBox(image); // nothing but the text is painted without a frame
        ASSERT_FALSE(ink.isEmpty());
        // The outline may reach one pixel beyond the measured text on each side.
        EXPECT_TRUE(expected.adjusted(-1, -1, 1, 1).contains(ink)) << ink.x() << " " << ink.width();
        EXPECT_NEAR(ink.center().x(), expected.center().x(), 2);
        // The measured width includes the blank margins of the outer letters, so the ink may be up
        // to 6 pixels narrower.
        EXPECT_GE(ink.width(), size.width() - 6);
        EXPECT_TRUE(holds(image, qRgb(255, 255, 255)));
        EXPECT_TRUE(holds(image, qRgb(0, 0, 0)));
    }
}

TEST_F(QtDisplayTest, WheelAndKeysZoomTheCamera) {
    display->setupScene(scene.factory()); // binds the camera
    enum Zoom { In, Out, None };
    struct Case {
        const char* name;
        std::function<void()> send;
        Zoom expected;
    };
    // Where both deltas are given they disagree, -3 pixels against +120 in angle, so the outcome
    // tells which of them was used.
    const Case cases[] = {
        {"angle delta up", [this] { sendWheel({0, 0}, {0, 120}); }, In},
        {"angle delta down", [this] { sendWheel({0, 0}, {0, -120}); }, Out},
        {"horizontal only", [this] { sendWheel({0, 0}, {120, 0}); }, None},
        {"pixel delta wins", [this] { sendWheel({0, -3}, {0, 120}); }, Out},
        {"pixel delta up", [this] { sendWheel({0, 5}, {0, 0}); }, In},
        {"plus key", [this] { QTest::keyClick(display, Qt::Key_Plus); }, In},
        {"minus key", [this] { QTest::keyClick(display, Qt::Key_Minus); }, Out},
        {"other key", [this] { QTest::keyClick(display, Qt::Key_A); }, None},
    };
    const std::shared_ptr<CameraController> camera = display->cameraController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 2, so the zoom steps do not add up.
        camera->zoomTo(2.0f);
        c.send();
        if (c.expected == In)
            EXPECT_GT(camera->zoom(), 2.0f);
        else if (c.expected == Out)
            EXPECT_LT(camera->zoom(), 2.0f);
        else
            EXPECT_EQ(camera->zoom(), 2.0f);
    }
}

TEST_F(QtDisplayTest, LeftDragPansByTheMoveAsAFractionOfTheWidgetSize) {
    display->setupScene(scene.factory());
    const std::shared_ptr<CameraController> camera = display->cameraController();
    sendMouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    sendMouse(QEvent::MouseMove, {150, 70}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(camera->panX(), 0.0f); // a right drag neither pans nor moves the start
    EXPECT_EQ(camera->panY(), 0.0f);
    // The start is still the press at (10, 10), so the move is 80 of 160 pixels across and 30 of
    // 120 down, or 0.5 and 0.25. Had the right drag moved the start to (150, 70), both would be
    // negative.
    sendMouse(QEvent::MouseMove, {90, 40}, Qt::NoButton, Qt::LeftButton);
    // Kept as plain numbers, because the same controller is set up anew and panned again below.
    const float dragX = camera->panX();
    const float dragY = camera->panY();

    display->setupScene(scene.factory()); // a fresh camera, panned directly
    // The expected values come from the controller itself, so the test need not know how it scales
    // a pan.
    camera->pan(80.0f / Width, 30.0f / Height);
    // Without this, two cameras that never moved would pass the comparison.
    EXPECT_NE(dragX, 0.0f);
    EXPECT_FLOAT_EQ(dragX, camera->panX());
    EXPECT_FLOAT_EQ(dragY, camera->panY());
}

TEST_F(QtDisplayTest, ClearingTheSceneDropsTheFrameAndPausesRendering) {
    renderPrint(2);
    // Watches from before the clearing, so the count at the end covers both the clearing and the
    // camera move.
    QSignalSpy sceneChanged(display, &QtDisplay::sceneChanged);
    display->clearScene();
    EXPECT_TRUE(display->image().isNull());
    QRect ink = inkBox(shot());
    EXPECT_LT(ink.bottom(), Height / 4); // only the progress text is left

    // Paused: a camera move restarts the session, but nothing is rendered.
    QSignalSpy statuses(display->statusController().get(), &StatusController::status);
    display->cameraController()->zoomIn();
    // Longer than the 300 ms settle delay, so a render that was merely postponed would have
    // started by now.
    QTest::qWait(400);
    EXPECT_EQ(statuses.count(), 0);
    ink = inkBox(shot());
    EXPECT_LT(ink.bottom(), Height / 4);
    EXPECT_EQ(sceneChanged.count(), 0);

    display->pause(false); // resumed: the recorded restart renders again
    // Each poll first grabs the window, which makes the display paint, and only then asks whether
    // a frame has arrived; the comma drops the grabbed picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shot(), !display->image().isNull()); }, 30000));
}
