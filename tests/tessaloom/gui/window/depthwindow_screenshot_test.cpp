#include "tessaloom/actions/fakepipelines.h"

#include "tessaloom/actions/depthtoggleaction.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/gui/simpledialog.h"
#include "common/gui/themeutils.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "depth/modelfolder.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"
#include "support/windowshot.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A ball before stripes on a background whose red rises to the right: the stand-in
// model reads red as depth, so the map is a ramp with the ball's own red in it.
void writeScene(const QString& path, int index) {
    QImage image(480, 360, QImage::Format_RGB32);
    // Red runs from 0 at x = 0 to 255 at x = 479. Stripes 24 pixels wide alternate between the
    // darkened and the plain column colour, starting with the darkened one.
    for (int x = 0; x < image.width(); ++x) {
        const QColor column(x * 255 / (image.width() - 1), 70, 110);
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, (x / 24) % 2 ? column : column.darker(130));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 220, 60));
    painter.setPen(Qt::NoPen);
    // The ball's centre moves 20 pixels to the right per view, to x = 150, 170 and 190, which
    // gives the views their parallax.
    painter.drawEllipse(QPoint(150 + index * 20, 190), 80, 80);
    painter.end();
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(image.save(path));
}

class DepthWindowScreenshot : public WindowFixture {
protected:
    // A skip here keeps the test body from running, but GoogleTest still calls TearDown, which
    // then finds no jobs of this test to wait for.
    void SetUp() override {
        if (!WindowShot::enabled())
            GTEST_SKIP() << WindowShot::skipReason().toStdString();
        WindowFixture::SetUp();
        ThemeUtils::setTheme(Light);
        QDir(path("")).mkpath("export");
        for (int i = 0; i < 3; ++i)
            writeScene(path(QString("scene-%1.png").arg(i + 1)), i);
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        for (int i = 0; i < 3; ++i) {
            auto file = std::make_shared<FileData>();
            file->setFilePath(path(QString("scene-%1.png").arg(i + 1)));
            file->setFileName(QString("scene-%1.png").arg(i + 1));
            project->print()->image()->files()->append(file);
        }
        PrintData& print = *project->print();
        print.setHorizontalResolution("600");
        print.setVerticalResolution("600");
        print.setOpticalPitch("60");
        // The 8 x 6 page has the same 4:3 shape as the 480 x 360 scenes.
        print.setWidth("8");
        print.setHeight("6");
        project->bokeh()->setBlurAmount("6");
        // Taken as fractions of the scene this is pixel (168, 180), which lies on the ball in all
        // three views.
        project->bokeh()->setFocusPoint(Position2DData("0.35", "0.5"));
        window.setModel(project);
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(800); // thumbnails and the first preview
    }
    // Runs before the window member is destroyed, so that a test that stopped early does not take
    // the window away from jobs still running.
    void TearDown() override {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
    }

    // The names must match the object names of the window's actions, because the tests use the
    // result without a check.
    QAction* action(const char* name) const { return window.findChild<QAction*>(name); }
    // A count of zero means that the jobs have ended; the extra pause gives the window time to
    // handle and paint their results.
    static void waitForJobs() {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
        QTest::qWait(400);
    }
    // Watches the file of the toggle's current job, which is null once no job is pending, then
    // leaves time for the preview to be redrawn.
    void settleToggle() const {
        EXPECT_TRUE(
            waitUntil([this] { return !window.findChild<DepthToggleAction*>()->currentJobFile(); }, 30000))
            << "waiting for the depth preview's job";
        QTest::qWait(600);
    }

    // Declared before the window, so it is in place when the window is built and outlives it.
    DialogSettings settings;
    TessaloomWindow window{QString{}};
};

// No model is written here, so the depth preview and the batch both end in their failure displays.
TEST_F(DepthWindowScreenshot, WithoutTheModel) {
    action("depthViewToggleAction")->trigger();
    settleToggle();
    EXPECT_FALSE(WindowShot::save(&window, "depth-failed-without-model").isEmpty());

    // The box runs its own event loop: it is taken and closed from a timer.
    bool shot = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // While no box is open, or another kind of modal widget is active, the cast gives null and
        // the timer tries again 50 ms later.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shot = !WindowShot::save(box, "depth-batch-summary").isEmpty();
            box->accept();
        }
    });
    answer.start(50);
    action("depthPrecomputeAction")->trigger();
    // The flag turns true only when the box was found and its picture saved, so this wait covers
    // both.
    EXPECT_TRUE(waitUntil([&] { return shot; }, 30000)) << "waiting for the summary box";
    waitForJobs();
}

TEST_F(DepthWindowScreenshot, WithTheStandInModel) {
    // The model folder object lives to the end of the test, since the previews and both exports
    // below need the model.
    ModelFolder models;
    ASSERT_TRUE(models.writeModel("good"));
    action("depthViewToggleAction")->trigger();
    settleToggle();
    EXPECT_FALSE(WindowShot::save(&window, "depth-map-preview").isEmpty());

    action("focusViewToggleAction")->trigger();
    // settleToggle() follows only the depth toggle's job, so the refocused preview gets a fixed
    // pause instead.
    QTest::qWait(2500);
    action("focusToolControlsAction")->trigger();
    QTest::qWait(600);
    EXPECT_FALSE(WindowShot::save(&window, "refocused-preview-with-controls").isEmpty());
    action("originalViewAction")->trigger();

    const QString folder = path("export");
    ModalHelper modal;
    modal.answer([folder](QWidget* dialog) {
        EXPECT_FALSE(WindowShot::save(dialog, "export-folder-dialog").isEmpty());
        ModalHelper::enterFileNames(qobject_cast<QFileDialog*>(dialog), {folder});
    });
    action("bokehExportAction")->trigger();
    waitForJobs();
    EXPECT_TRUE(modal.allAnswered());
    {
        // The second export writes to the same folder and meets a further box, answered with Yes;
        // a new helper with its own answers serves this dialog sequence.
        ModalHelper again;
        again.typeFileName(folder).pressButton("Yes");
        action("depthExportAction")->trigger();
        waitForJobs();
    }

    // What the exports wrote, side by side with their names.
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < written.size(); ++i) {
        auto* picture = new QLabel(&sheet);
        picture->setPixmap(QPixmap::fromImage(QImage(QDir(folder).filePath(written[i])).scaledToWidth(240)));
        // Three files per row, each picture with its name in the grid row below it: file 4 goes to
        // column 1, its picture to row 2 and its name to row 3.
        grid->addWidget(picture, int(i / 3) * 2, int(i % 3));
        grid->addWidget(new QLabel(written[i], &sheet), int(i / 3) * 2 + 1, int(i % 3));
    }
    sheet.show();
    // Two exports of three views each make six files.
    EXPECT_EQ(written.size(), 6);
    EXPECT_FALSE(WindowShot::save(&sheet, "export-written-files").isEmpty());
}

// The fake pipelines stop the batch between two views: the first is finished by hand, and the
// arrival of the second call shows that the batch has moved on. The dialog is then caught with one
// of three views done.
TEST_F(DepthWindowScreenshot, BatchProgress) {
    FakePipelines pipelines;
    action("bokehPrecomputeAction")->trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    pipelines.call(0).finishDepth();
    pipelines.call(0).finishRefocus();
    ASSERT_TRUE(pipelines.waitForCalls(2));
    QTest::qWait(300);
    auto* dialog = window.findChild<SimpleDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(WindowShot::save(dialog, "batch-progress").isEmpty());
    // Ends the second view, without which the third call would not come; call 0 is in the list too
    // and is simply finished again.
    for (const auto& call : pipelines.calls()) {
        call.finishDepth();
        call.finishRefocus();
    }
    EXPECT_TRUE(pipelines.waitForCalls(3, 10000)) << "waiting for the third view";
    // The third call is now in the list as well, and finishing it lets the batch end.
    for (const auto& call : pipelines.calls()) {
        call.finishDepth();
        call.finishRefocus();
    }
    waitForJobs();
}

} // namespace
