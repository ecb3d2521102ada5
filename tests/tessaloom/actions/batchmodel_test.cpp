/*
 * Runs the depth export, refocus export and depth precompute batches over three small generated
 * images. Each test triggers an action on the shared file list and then blocks in waitForBatches,
 * because the output files and the flags on the list items can be checked only once the jobs have
 * ended. Dialogs that a batch opens are answered by a helper or a timer set up before the trigger.
 */
#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/depthexportaction.h"
#include "tessaloom/actions/depthprecomputeaction.h"
#include "tessaloom/actions/runningjobs.h"

#include "tessaloom/actions/pipelinefixture.h"

#include "common/config.h"
#include "common/sessionsettings.h"
#include "data/dataserializer.h"
#include "data/filesdata.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QImageReader>
#include <QTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The batches with the real pipelines and the red-channel stand-in model.
class BatchModelTest : public PipelineFixture {
protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        SessionSettings::init(Config::getSettingsFile());
        for (int i = 0; i < 3; ++i) {
            const QString name = QString("view%1.png").arg(i);
            // The sizes are 60x40, 80x50 and 100x60, so a result written under another view's name
            // fails the size check.
            auto file = view(redGradient(60 + 20 * i, 40 + 10 * i), name);
            file->setFileName(name);
            files->append(file);
        }
        QDir(m_models.path()).mkpath("out");
        project->bokeh()->setBlurAmount("3");
    }

    // A failed ASSERT leaves a test early; waiting here lets running jobs end before the files,
    // project and window are destroyed.
    void TearDown() override { waitForBatches(); }

    // Red rises from left to right; the model reads it as depth.
    static QImage redGradient(int width, int height) {
        // Dividing by width - 1 makes red span 0 to 255: at width 60, x = 2 gives 510 / 59 = 8 and
        // x = 57 gives 246. The width must be at least 2.
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 255 / (width - 1), 90, 40));
        return image;
    }

    static void waitForBatches() {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
        QueuedEvents::deliver(20);
    }

    // Without a name this is the directory path with a trailing slash, as typed into the dialogs.
    QString out(const QString& name = {}) const { return QDir(m_models.path()).filePath("out/" + name); }

    std::shared_ptr<FilesData> files = std::make_shared<FilesData>();
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    QWidget window;
};

TEST_F(BatchModelTest, ExportsFullSizeMapsWhoseGreyFollowsRedAndRefocusedJpegs) {
    DepthExportAction depth(files, &window);
    BokehExportAction bokeh(files, &window);
    bokeh.setProject(project);
    {
        ModalHelper modal;
        modal.typeFileName(out());
        depth.trigger();
        waitForBatches();
        EXPECT_TRUE(modal.allAnswered());
    }
    {
        ModalHelper modal;
        modal.typeFileName(out()).pressButton("Yes");
        bokeh.trigger();
        waitForBatches();
        EXPECT_TRUE(modal.allAnswered());
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QSize size(60 + 20 * i, 40 + 10 * i);
        const QImage map(out(QString("depth-view%1.png").arg(i)));
        // This must hold before the pixels are read, since the positions below are derived from
        // the expected size.
        ASSERT_EQ(map.size(), size);
        const int y = size.height() / 2;
        EXPECT_LT(qGray(map.pixel(2, y)), 40);
        EXPECT_GT(qGray(map.pixel(size.width() - 3, y)), 215);
        EXPECT_LT(qGray(map.pixel(size.width() / 4, y)), qGray(map.pixel(size.width() * 3 / 4, y)));
        QImageReader refocused(out(QString("focus-view%1.jpg").arg(i)));
        // The reader reports the format found in the data, so another format saved under a .jpg
        // name would fail.
        EXPECT_EQ(refocused.format(), "jpeg");
        EXPECT_EQ(refocused.size(), size);
        EXPECT_TRUE(files->item(i)->isDepthThumbnailGenerated());
        EXPECT_TRUE(files->item(i)->isBokehImageGenerated());
    }
}

// The first view waits on a thread of the global pool for pipelines that need that pool.
TEST_F(BatchModelTest, APrecomputeEndsWithTheGlobalPoolAtOneThread) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    DepthPrecomputeAction action(files, &window);
    action.trigger();
    waitForBatches();
    // The limit applies to the whole process, so it is put back for later tests, but only after
    // the batch has run entirely on one thread.
    pool->setMaxThreadCount(threads);
    for (const auto& file : *files)
        EXPECT_TRUE(file->isDepthThumbnailGenerated());
}

TEST_F(BatchModelTest, WithoutTheModelTheClosingBoxSaysSo) {
    SKIP_WHEN_MODEL_LOADED();
    m_models.removeModel();
    DepthPrecomputeAction action(files, &window);
    // The box runs its own event loop: it is read and closed from a timer.
    QString text;
    QString title;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Until the box opens there is no matching modal widget, the cast gives null and the tick
        // does nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    answer.start(20);
    action.trigger();
    // Waiting for the text proves that the box appeared; a job count of zero alone would not.
    EXPECT_TRUE(waitUntil([&] { return !text.isEmpty(); }, 30000)) << "waiting for the closing box";
    waitForBatches();
    EXPECT_EQ(title, "Precompute depth maps");
    EXPECT_TRUE(text.startsWith("Processed 0 of 3 images; 3 failed:")) << text.toStdString();
    EXPECT_TRUE(text.contains("view1.png: Depth model not found: depth_anything_v2_vits.onnx"))
        << text.toStdString();
}

} // namespace
