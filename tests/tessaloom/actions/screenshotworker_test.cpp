/*
 * Runs ScreenshotWorker with a fake renderer and a real temporary folder, and checks the reports
 * on the controller, the calls in the fake's record and the file on disk. Job wires these
 * together. A test sets up the record first, because the fake reads it while rendering, then calls
 * onStarted() and inspects the results as soon as it returns, so the worker has to finish within
 * that call. The cases cover the progress bar, the two eyes of an anaglyph, cancelling, file
 * formats and failed writes.
 */
#include "tessaloom/actions/screenshotworker.h"

#include "fakeofflinerender.h"
#include "depth/statusrecorder.h"
#include "support/failingcalls.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {
using Report = std::pair<QString, int>;

// Reduces the recorded statuses to message and value, in the order they arrived, so that a whole
// run can be compared with one list.
std::vector<Report> reports(const StatusRecorder& recorder) {
    std::vector<Report> result;
    for (const Status& status : recorder.statuses())
        result.emplace_back(status.getMessage(), status.getValue());
    return result;
}

struct Job {
    explicit Job(const ImageRenderingType& type, bool denoise, const QString& name = "shot.png")
        : record(std::make_shared<FakeOfflineRender::Record>())
        , worker(std::make_unique<FakeOfflineRender>(record), folder.filePath(name), 40, 30, type)
        , recorder(controller) {
        worker.setStatusController(controller);
        worker.setDenoiserEnabled(denoise);
    }
    Status last() const { return recorder.statuses().back(); }
    QString file(const QString& name = "shot.png") const { return folder.filePath(name); }

    // The order of the members matters, since they are built from top to bottom: the worker needs
    // the folder and the record, the recorder needs the controller. They are destroyed in reverse,
    // so the folder goes last.
    QTemporaryDir folder;
    std::shared_ptr<FakeOfflineRender::Record> record;
    std::shared_ptr<StatusController> controller = std::make_shared<StatusController>();
    ScreenshotWorker worker;
    StatusRecorder recorder;
};
} // namespace

TEST(ScreenshotWorkerTest, InnerProgressFillsEachStepsShareOfTheBar) {
    const QString render = "Generating image...";
    const QString denoise = "Denoising image...";
    const QString left = "Generating left image...";
    const QString right = "Generating right image...";
    const QString leftDenoise = "Denoising left image...";
    const QString rightDenoise = "Denoising right image...";
    const struct {
        const char* name;
        const ImageRenderingType* type;
        bool denoise;
        std::vector<Report> steps;
    } cases[] = {
        {"single, denoised",
         &ImageRenderingType::SINGLE_IMAGE,
         true,
         {{render, 0}, {render, 19}, {render, 50}, {denoise, 50}, {denoise, 69}, {denoise, 100}}},
        {"single", &ImageRenderingType::SINGLE_IMAGE, false, {{render, 0}, {render, 37}, {render, 100}}},
        {"anaglyph, denoised",
         &ImageRenderingType::COLOR_ANAGLYPH,
         true,
         {{left, 0},
          {left, 9},
          {left, 25},
          {right, 25},
          {right, 34},
          {right, 50},
          {leftDenoise, 50},
          {leftDenoise, 59},
          {leftDenoise, 75},
          {rightDenoise, 75},
          {rightDenoise, 84},
          {rightDenoise, 100}}},
        {"anaglyph",
         &ImageRenderingType::GRAYSCALE_ANAGLYPH,
         false,
         {{left, 0}, {left, 19}, {left, 50}, {right, 50}, {right, 69}, {right, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(*c.type, c.denoise);
        // Each step reports these three values scaled to its share. Four steps get 25 each, so 37
        // in the second gives 25 + 9.25, reported as 34; two steps get 50 each, so it gives 50 +
        // 18.5, reported as 69. 0 and 100 pin the borders, where one step's end is the next one's
        // start.
        job.record->innerValues = {0, 37, 100};
        job.worker.onStarted();
        std::vector<Report> expected = c.steps;
        // Both closing reports come from the worker itself: the write stands at 100, while the
        // completed report carries 0.
        expected.emplace_back("Writing image to disk", 100);
        expected.emplace_back("Process completed", 0);
        EXPECT_EQ(reports(job.recorder), expected);
        EXPECT_EQ(job.last().getState(), Status::Completed);
        // An anaglyph denoises its two eyes separately, hence two calls against one for a single
        // image.
        EXPECT_EQ(job.record->denoises,
                  c.denoise ? (c.type == &ImageRenderingType::SINGLE_IMAGE ? 1 : 2) : 0);
        EXPECT_EQ(QImageReader(job.file()).size(), QSize(40, 30));
        // Forwarded reports keep the inner state and description.
        EXPECT_EQ(job.recorder.statuses().front().getState(), Status::Running);
        EXPECT_EQ(job.recorder.statuses().front().getDescription(), "inner");
    }
}

// The eyes sit atan(2.5 / z) to each side of the live turn, z the camera's depth in front of the
// print (25 cos 0.1 once turned by 0.1); red takes the left eye.
TEST(ScreenshotWorkerTest, AnaglyphEyesFlankTheLiveTurnAndRedIsLeft) {
    Job job(ImageRenderingType::COLOR_ANAGLYPH, false);
    job.record->image = [](int call) {
        return FakeOfflineRender::Record::flat(call == 0 ? Qt::white : Qt::black);
    };
    // The camera has to be turned before the worker takes over the renderer, so this test builds
    // its own worker. It shares the record, controller and path of the job, whose own worker is
    // not started.
    auto render = std::make_unique<FakeOfflineRender>(job.record, 25.0);
    render->cameraController()->rotate(0.1f, CameraController::X);
    ScreenshotWorker worker(std::move(render), job.file(), 40, 30, ImageRenderingType::COLOR_ANAGLYPH);
    worker.setStatusController(job.controller);
    worker.setDenoiserEnabled(false);
    worker.onStarted();

    ASSERT_EQ(job.record->renders.size(), 2);
    // 25 cos 0.1 is about 24.875, which makes the angle about 0.1002, so the eyes are expected
    // near 0.2002 and -0.0002.
    const double eye = std::atan(2.5 / (25.0 * std::cos(0.1)));
    EXPECT_NEAR(job.record->renders[0].rotation, 0.1 + eye, 1e-6);
    EXPECT_NEAR(job.record->renders[1].rotation, 0.1 - eye, 1e-6);
    EXPECT_EQ(job.record->renders[0].axis, CameraController::X);
    EXPECT_EQ(job.record->renders[1].axis, CameraController::X);
    // The left eye is white and the right one black, so red alone should be bright; swapped eyes
    // would give cyan instead.
    const QColor pixel = QImage(job.file()).pixelColor(20, 15);
    EXPECT_GT(pixel.red(), 200);
    EXPECT_LT(pixel.green(), 50);
    EXPECT_LT(pixel.blue(), 50);
}

TEST(ScreenshotWorkerTest, CancelOrNoImageWritesNothing) {
    const struct {
        const char* name;
        int interruptInRender;
        bool nullRender;
        bool interruptBeforeWrite;
        Status::State state;
        const char* message;
    } cases[] = {
        {"cancel during the render", 0, false, false, Status::Interrupted, "Interrupted"},
        {"cancel during the right eye", 1, false, false, Status::Interrupted, "Interrupted"},
        {"cancel after the image, before the write", -1, false, true, Status::Interrupted, "Interrupted"},
        {"no image although nobody cancelled", -1, true, false, Status::Failed, "Rendering failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(ImageRenderingType::COLOR_ANAGLYPH, true);
        job.record->interrupt = job.controller;
        job.record->interruptInRender = c.interruptInRender;
        // An empty first image without an interrupt has to end as Failed, so that a render error
        // is not reported as a cancel.
        if (c.nullRender)
            job.record->nullRenders = {0};
        // One full value per step puts the last denoising report at 75 + 25 = 100, which the
        // listener below waits for. It interrupts when both eyes are done but nothing is written
        // yet, so the worker has to check the controller once more before the write.
        job.record->innerValues = {100};
        if (c.interruptBeforeWrite)
            job.recorder.onStatus([&job](const Status& status) {
                if (status.getMessage() == "Denoising right image..." && status.getValue() == 100)
                    job.controller->interrupt();
            });
        job.worker.onStarted();
        EXPECT_EQ(job.last().getState(), c.state);
        EXPECT_EQ(job.last().getMessage(), c.message);
        EXPECT_FALSE(QFile::exists(job.file()));
        // Hidden files are listed too, so a temporary file left behind would also fail the case.
        EXPECT_EQ(QDir(job.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(ScreenshotWorkerTest, WritesTheFormatOfTheSuffixOrFailsWithTheReason) {
    for (const char* name : {"shot.jpg", "shot.png", "shot.tif"}) {
        SCOPED_TRACE(name);
        Job job(ImageRenderingType::SINGLE_IMAGE, false, name);
        job.worker.onStarted();
        EXPECT_EQ(job.last().getState(), Status::Completed);
        // The reader's format names differ from two of the suffixes: jpg is expected as jpeg and
        // tif as tiff. mid(5) skips "shot." to get the suffix.
        const QByteArray format = QByteArray(name).mid(5) == "jpg"   ? "jpeg"
                                  : QByteArray(name).mid(5) == "tif" ? "tiff"
                                                                     : "png";
        EXPECT_EQ(QImageReader(job.file(name)).format(), format);
    }

    // These folders do not exist inside the temporary one, so the file cannot be created. Only the
    // start of the message is compared, as the reason follows the path.
    Job job(ImageRenderingType::SINGLE_IMAGE, false, "missing/folder/shot.png");
    job.worker.onStarted();
    EXPECT_EQ(job.last().getState(), Status::Failed);
    EXPECT_TRUE(job.last().getMessage().startsWith("Cannot write the image file \"" +
                                                   job.file("missing/folder/shot.png")))
        << job.last().getMessage().toStdString();
}

TEST(ScreenshotWorkerTest, AShotTheDiskDidNotKeepFailsWithTheCauseAndKeepsThePreviousOne) {
    Job job(ImageRenderingType::SINGLE_IMAGE, false);
    {
        // The block closes the file at its end, so the old shot is fully written before the worker
        // runs.
        QFile previous(job.file());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("yesterday's shot");
    }
    // With the sync failing, rendering still succeeds and the error appears only while the file is
    // being saved, when a careless write would already have destroyed the old shot.
    failing_calls_set(QFile::encodeName(job.folder.path()).constData(), "sync", EIO, 0);
    job.worker.onStarted();
    // Cleared straight after the run, so that the checks below and later tests do not meet the
    // injected error.
    failing_calls_clear();
    EXPECT_EQ(job.last().getState(), Status::Failed);
    EXPECT_EQ(job.last().getMessage(),
              QString("Cannot write the image file \"%1\": Input/output error").arg(job.file()));
    QFile shot(job.file());
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    EXPECT_EQ(shot.readAll(), "yesterday's shot");
    // The old shot has to be the sole entry: the new image may replace it only once the sync has
    // succeeded, and its unfinished file has to be removed.
    EXPECT_EQ(QDir(job.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"});
}
