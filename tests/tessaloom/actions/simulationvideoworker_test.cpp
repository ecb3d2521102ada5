#include "tessaloom/actions/simulationvideoworker.h"

#include "fakeofflinerender.h"
#include "depth/statusrecorder.h"

#include "tessaloom/actions/fileimageofflinerender.h"
#include "tessaloom/actions/simulationsceneparameters.h"
#include "tessaloom/actions/simulationvideofiles.h"
#include "simulationproject.h"
#include "video/imagevideoencoder.h"
#include "video/videoencoder.h"
#include "video/videoreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Counts what the worker hands the encoder; can fail like a full disk.
class RecordingEncoder final : public VideoEncoder {
public:
    struct Record {
        int begins = 0;
        int frames = 0;
        int ends = 0;
        bool failBegin = false;
        bool failEnd = false;
    };
    explicit RecordingEncoder(std::shared_ptr<Record> record)
        : m_record(std::move(record)) {}
    void begin() override {
        ++m_record->begins;
        if (m_record->failBegin)
            fail("Cannot write the video file \"v.webm\": No space left on device");
    }
    void addFrame(const QImage&) override { ++m_record->frames; }
    void end() override {
        ++m_record->ends;
        if (m_record->failEnd)
            fail("Cannot write the video file \"v.webm\": No space left on device");
    }

private:
    std::shared_ptr<Record> m_record;
};

struct Job {
    Job(unsigned frames, const ImageRenderingType& type = ImageRenderingType::SINGLE_IMAGE,
        double eyeAngle = 0.1, bool autoLoad = false)
        : record(std::make_shared<FakeOfflineRender::Record>())
        , encoderRecord(std::make_shared<RecordingEncoder::Record>())
        , worker(std::make_unique<FakeOfflineRender>(record),
                 std::make_unique<RecordingEncoder>(encoderRecord), -0.3, 0.025, frames, eyeAngle, 16, 12,
                 type, autoLoad, folder.filePath("clip.png"))
        , primaryRecorder(primary)
        , secondaryRecorder(secondary) {
        worker.setPrimaryStatusController(primary);
        worker.setSecondaryStatusController(secondary);
        worker.setDenoiserEnabled(false);
        QObject::connect(&worker, &SimulationVideoWorker::videoLoaded, &worker,
                         [this](const std::vector<QImage>& frames) { loaded.push_back(frames.size()); });
    }
    Status last() const { return primaryRecorder.statuses().back(); }

    QTemporaryDir folder;
    std::shared_ptr<FakeOfflineRender::Record> record;
    std::shared_ptr<RecordingEncoder::Record> encoderRecord;
    std::shared_ptr<StatusController> primary = std::make_shared<StatusController>();
    std::shared_ptr<StatusController> secondary = std::make_shared<StatusController>();
    SimulationVideoWorker worker;
    StatusRecorder primaryRecorder;
    StatusRecorder secondaryRecorder;
    std::vector<std::size_t> loaded;
};
} // namespace

TEST(SimulationVideoWorkerTest, SweepsTheCameraFrameByFrame) {
    Job job(24);
    job.worker.onStarted();
    ASSERT_EQ(job.record->renders.size(), 24);
    EXPECT_NEAR(job.record->renders.front().rotation, -0.3, 1e-6);
    EXPECT_NEAR(job.record->renders.back().rotation, 0.275, 1e-6);
    EXPECT_EQ(job.record->renders.front().size, QSize(16, 12));
    EXPECT_EQ(job.encoderRecord->frames, 24);
    EXPECT_EQ(job.encoderRecord->ends, 1);

    const std::vector<Status> reports = job.primaryRecorder.statuses();
    ASSERT_EQ(reports.size(), 27u);
    EXPECT_EQ(reports[0].getMessage(), "Initialization");
    EXPECT_EQ(reports[1].getMessage(), "Rendering image 1 of 24");
    EXPECT_EQ(reports[1].getValue(), 0);
    EXPECT_EQ(reports[24].getMessage(), "Rendering image 24 of 24");
    EXPECT_EQ(reports[24].getValue(), 96);
    EXPECT_EQ(reports[25].getMessage(), "Final stage");
    EXPECT_EQ(reports[25].getValue(), 100);
    EXPECT_EQ(job.last().getMessage(), "Process completed");
    EXPECT_EQ(job.last().getState(), Status::Completed);
    EXPECT_TRUE(job.loaded.empty());
}

TEST(SimulationVideoWorkerTest, AnaglyphFramesTakeOneEyeEachSideOfTheFrameAngle) {
    Job job(2, ImageRenderingType::COLOR_ANAGLYPH, 0.125);
    job.worker.onStarted();
    ASSERT_EQ(job.record->renders.size(), 4);
    const double expected[] = {-0.3 + 0.0625, -0.3 - 0.0625, -0.275 + 0.0625, -0.275 - 0.0625};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(job.record->renders[i].rotation, expected[i], 1e-6) << "render " << i;
        EXPECT_EQ(job.record->renders[i].axis, CameraController::Y);
    }
    EXPECT_EQ(job.encoderRecord->frames, 2);
}

TEST(SimulationVideoWorkerTest, EndsInterruptedOrFailedWithoutRetrying) {
    const struct {
        const char* name;
        int interruptInRender;
        int nullRender;
        bool failBegin;
        bool failEnd;
        int renders;
        int frames;
        int ends;
        Status::State state;
        const char* message;
    } cases[] = {
        {"cancel in frame 5", 4, -1, false, false, 5, 4, 0, Status::Interrupted, "Interrupted"},
        {"no image in frame 3", -1, 2, false, false, 3, 2, 0, Status::Failed, "Rendering failed"},
        {"encoder cannot open", -1, -1, true, false, 0, 0, 0, Status::Failed,
         "Cannot write the video file \"v.webm\": No space left on device"},
        {"encoder cannot finish", -1, -1, false, true, 10, 10, 1, Status::Failed,
         "Cannot write the video file \"v.webm\": No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(10, ImageRenderingType::SINGLE_IMAGE, 0.1, true);
        job.record->interrupt = job.primary;
        job.record->interruptInRender = c.interruptInRender;
        if (c.nullRender >= 0)
            job.record->nullRenders = {c.nullRender};
        job.encoderRecord->failBegin = c.failBegin;
        job.encoderRecord->failEnd = c.failEnd;
        job.worker.onStarted();
        EXPECT_EQ(job.record->renders.size(), c.renders);
        EXPECT_EQ(job.encoderRecord->frames, c.frames);
        EXPECT_EQ(job.encoderRecord->ends, c.ends);
        EXPECT_EQ(job.last().getState(), c.state);
        EXPECT_EQ(job.last().getMessage(), c.message);
        EXPECT_TRUE(job.loaded.empty());
        int terminal = 0;
        for (const Status& status : job.primaryRecorder.statuses())
            terminal += status.isTerminal();
        EXPECT_EQ(terminal, 1);
    }
}

TEST(SimulationVideoWorkerTest, SequenceIsReadBackFromItsNumberedFiles) {
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.png");
    SimulationVideoWorker worker(
        std::make_unique<FakeOfflineRender>(std::make_shared<FakeOfflineRender::Record>()),
        std::make_unique<ImageVideoEncoder>(path), -0.3, 0.025, 12, 0.1, 16, 12,
        ImageRenderingType::SINGLE_IMAGE, true, path);
    worker.setDenoiserEnabled(false);
    std::vector<QImage> frames;
    QObject::connect(&worker, &SimulationVideoWorker::videoLoaded, &worker,
                     [&frames](const std::vector<QImage>& loaded) { frames = loaded; });
    worker.onStarted();
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(frames.front().size(), QSize(16, 12));
    const QList<QString> files = SimulationVideoFiles::frameFiles(path, 12);
    EXPECT_EQ(files.front(), folder.filePath("clip_001.png"));
    EXPECT_EQ(files.back(), folder.filePath("clip_012.png"));
    for (const QString& file : files)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    // Frames that never reached the disk: the reader's message is the failure.
    Job broken(3, ImageRenderingType::SINGLE_IMAGE, 0.1, true);
    broken.worker.onStarted();
    EXPECT_EQ(broken.last().getState(), Status::Failed);
    EXPECT_TRUE(broken.last().getMessage().startsWith(
        "Cannot read view " + SimulationVideoFiles::framePath(broken.folder.filePath("clip.png"), 1) + ": "))
        << broken.last().getMessage().toStdString();
}

// The real renderer at one sample, no denoiser: videos the reader opens again.
TEST(SimulationVideoWorkerTest, RealRenderWritesVideosTheReaderOpens) {
    for (const VideoFormat* format : {&VideoFormat::MP4, &VideoFormat::WEBM}) {
        SCOPED_TRACE(format->name().toStdString());
        const SimulationProject simulation;
        const SimulationSceneParameters scene = SimulationSceneParameters::fromProject(*simulation.project);
        std::unique_ptr<OfflineRender> render = FileImageOfflineRender::create(scene.createFactory(), 1);
        render->cameraController()->rotate(0.0f, scene.rotationAxis());
        const QString path = simulation.path("sweep" + format->fileExtension());
        const QString work = simulation.path("work");
        ASSERT_TRUE(QDir().mkpath(work));
        SimulationVideoWorker worker(
            std::move(render),
            SimulationVideoFiles::createEncoder(*format, path, 640, 360, false, work + "/encoder"), -0.1,
            0.05, 4, 0.1, 640, 360, ImageRenderingType::SINGLE_IMAGE, true, path);
        worker.setDenoiserEnabled(false);
        auto primary = std::make_shared<StatusController>();
        worker.setPrimaryStatusController(primary);
        const StatusRecorder recorder(primary);
        std::vector<QImage> frames;
        QObject::connect(&worker, &SimulationVideoWorker::videoLoaded, &worker,
                         [&frames](const std::vector<QImage>& loaded) { frames = loaded; });
        worker.onStarted();
        EXPECT_EQ(recorder.statuses().back().getState(), Status::Completed);
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames.front().size(), QSize(640, 360));
        EXPECT_EQ(VideoReader::readVideoFile(path, nullptr)->size(), 4u);
        // The encoder's frames went with it when the job ended.
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}
