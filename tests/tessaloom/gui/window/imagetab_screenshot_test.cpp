/*
 * Takes pictures of the print panel and of the whole Image tab in the light and the dark theme,
 * checking some behaviour on the way. The fixture draws four views to disk, and projectWithViews()
 * builds a project over those files with its print settings filled in, so each pass of a theme
 * loop starts from fresh data. The theme is set through a static call and outlives a test, so both
 * tests end by putting Light back. Modal boxes are answered by handlers queued before the action
 * that opens them. Where pictures are not enabled, the fixture skips the tests.
 */
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/panels/printmenubar.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/gui/simpledialog.h"
#include "common/gui/themeutils.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"
#include "support/windowshot.h"

#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

// A ball in front of a striped wall, the ball shifted with the view's index.
void writeScene(const QString& path, int index) {
    QImage image(480, 600, QImage::Format_RGB32);
    image.fill(QColor(40, 48, 64));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bars are 20 wide and start every 40 pixels: x % 80 is 0 at 0, 80, 160 and so on, which
    // gives the light colour, and 40 in between, which gives the blue one. The background shows in
    // the gaps.
    for (int x = 0; x < 480; x += 40)
        painter.fillRect(x, 0, 20, 600, x % 80 ? QColor(70, 90, 120) : QColor(210, 200, 170));
    painter.setBrush(QColor(200, 60, 40));
    painter.setPen(Qt::NoPen);
    // The centre moves from x = 200 for index 0 to 272 for index 3. With a radius of 110 the ball
    // spans 90 to 382 at the extremes, so it stays inside the 480 pixels of the image.
    painter.drawEllipse(QPoint(200 + index * 24, 320), 110, 110);
    // Painting has to be finished before the image is saved.
    painter.end();
    ASSERT_TRUE(image.save(path));
}

// Fills in settings with which the interlace action can start its job; the second test blanks the
// pitch again to get the error box. The margins leave 7 x 8.75 of the 8 x 10 page, the same 4:5
// shape as the 480 x 600 views.
void fillPrint(PrintData& print) {
    print.setHorizontalResolution("600");
    print.setVerticalResolution("600");
    print.setOpticalPitch("60");
    print.setWidth("8");
    print.setHeight("10");
    print.setMarginWidth("0.5");
    print.setMarginHeight("0.625");
    print.image()->setTransitionCurveWeight("0.5");
}

class ImageTabScreenshot : public WindowFixture {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, and returning here also means that no
        // views are drawn.
        if (!WindowShot::enabled())
            GTEST_SKIP() << WindowShot::skipReason().toStdString();
        WindowFixture::SetUp();
        for (int i = 0; i < 4; ++i)
            writeScene(path(QString("view-%1.png").arg(i + 1)), i);
    }

    std::shared_ptr<ProjectData> projectWithViews() {
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        for (int i = 0; i < 4; ++i) {
            auto file = std::make_shared<FileData>();
            // The names must match those written in SetUp, which count from 1: view-1.png to
            // view-4.png.
            file->setFilePath(path(QString("view-%1.png").arg(i + 1)));
            file->setFileName(QString("view-%1.png").arg(i + 1));
            project->print()->image()->files()->append(file);
        }
        fillPrint(*project->print());
        return project;
    }
};

} // namespace

TEST_F(ImageTabScreenshot, PrintPanelInBothLooks) {
    DialogSettings settings;
    for (const auto& [theme, name] :
         {std::pair{Light, "print-panel-light"}, std::pair{Dark, "print-panel-dark"}}) {
        ThemeUtils::setTheme(theme);
        auto* panel = new PrintMenuBar(new QAction("Load images..."), new QAction("Interlace..."));
        std::shared_ptr<ProjectData> project = projectWithViews();
        panel->setModel(project);
        // The height is asked for after the model is set, so that it fits the filled panel.
        panel->resize(335, panel->sizeHint().height());
        EXPECT_FALSE(WindowShot::save(panel, name).isEmpty());

        if (theme == Light) {
            // 6 in left and right of an 8 in page: refused, the field shows 0.5 again.
            auto* margin = panel->findChild<QLineEdit*>("marginWidthField");
            // The value goes in by key presses, as a user would type it. Selecting all and
            // pressing Backspace empties the field first, so that the 6 replaces the 0.5, and
            // Return ends the edit, which is when the refusal shows.
            margin->setFocus();
            margin->selectAll();
            QTest::keyClick(margin, Qt::Key_Backspace);
            QTest::keyClicks(margin, "6");
            QTest::keyClick(margin, Qt::Key_Return);
            EXPECT_EQ(margin->text(), "0.5");
            EXPECT_FALSE(WindowShot::save(panel, "print-panel-margin-refused").isEmpty());
        }
        // The panel was made without a parent, so each pass deletes its own.
        delete panel;
    }
    ThemeUtils::setTheme(Light);
}

TEST_F(ImageTabScreenshot, StripsPreviewsAndInterlaceDialogs) {
    DialogSettings settings;
    for (const auto& [theme, suffix] : {std::pair{Light, "-light"}, std::pair{Dark, "-dark"}}) {
        ThemeUtils::setTheme(theme);
        // Made after the theme is set and anew for each pass, so nothing carries over from the
        // other look.
        TessaloomWindow window{QString{}};
        window.setModel(projectWithViews());
        window.resize(1600, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(1500); // thumbnails and the first preview come from the pool

        auto* thumbs = window.findChild<ThumbListView*>("thumbListView");
        const QModelIndex second = thumbs->model()->index(1, 0);
        QTest::mouseMove(thumbs->viewport(), thumbs->visualRect(second).center());
        emit thumbs->mouseHoverIndexChanged(second); // the offscreen pointer may not reach the strip
        QTest::qWait(100);
        EXPECT_FALSE(WindowShot::save(&window, QString("image-tab-hover") + suffix).isEmpty());

        window.findChild<QAction*>("bandingsToggleAction")->setChecked(true);
        QTest::qWait(300);
        EXPECT_FALSE(WindowShot::save(&window, QString("image-tab-bandings") + suffix).isEmpty());
        window.findChild<QAction*>("originalViewAction")->setChecked(true);

        window.findChild<QAction*>("anaglyphViewAction")->trigger();
        QTest::qWait(1500);
        EXPECT_FALSE(WindowShot::save(&window, QString("image-tab-anaglyph") + suffix).isEmpty());

        // Without a pitch the action answers with an error box instead of starting a job.
        window.project()->print()->setOpticalPitch("");
        ModalHelper modal;
        modal.answer([suffix](QWidget* box) {
            EXPECT_FALSE(WindowShot::save(box, QString("interlace-error") + suffix).isEmpty());
            ModalHelper::clickButton(box, "OK");
        });
        window.findChild<QAction*>("interlaceAction")->trigger();
        EXPECT_TRUE(modal.allAnswered());

        // The two-bar dialog of 2 x 1 copies, held before its job may begin.
        window.project()->print()->setOpticalPitch("60");
        window.project()->print()->setRows(2);
        QSemaphore release;
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        QList<QFuture<void>> blockers;
        // As many blockers as the pool has threads, all queued ahead of the job. Each one sits in
        // acquire(), so the job finds no free thread and the dialog can be pictured before any
        // progress is made.
        for (int i = 0; i < threads; ++i)
            blockers.append(QtConcurrent::run([&release] { release.acquire(); }));
        modal.typeFileName(path(QString("print%1.png").arg(suffix)));
        window.findChild<QAction*>("interlaceAction")->trigger();
        EXPECT_TRUE(modal.allAnswered());
        // A QPointer turns null if the dialog is deleted, so a later use cannot hold a stale
        // address.
        QPointer<SimpleDialog> progress = window.findChild<SimpleDialog*>();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->findChildren<QProgressBar*>().size(), 2);
        progress->show();
        EXPECT_FALSE(WindowShot::save(progress, QString("interlace-progress") + suffix).isEmpty());
        progress->close();
        // One permit for each blocker. They hold a reference to the local semaphore, so they must
        // have finished before it goes out of scope.
        release.release(threads);
        for (QFuture<void>& blocker : blockers)
            blocker.waitForFinished();
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 30000))
            << "waiting for the running jobs to end";
        // The dialog may go later than the job, so its end is awaited separately, while the window
        // still exists.
        EXPECT_TRUE(waitUntil([&] { return window.findChild<SimpleDialog*>() == nullptr; }, 30000))
            << "waiting for the progress dialog to go";
        // The pitch and the rows were edited above; the project is marked as saved before the
        // window is destroyed.
        window.project()->setSaved(true);
    }
    ThemeUtils::setTheme(Light);
}
