#include "interlacer/quiltworker.h"

#include "viewfiles.h"
#include "workerrun.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using JobRun = WorkerRun<QuiltWorker>;
using Data = QuiltWorkerPayload::Data;

class QuiltWorkerTest : public ::testing::Test {
protected:
    Data job(unsigned int views, const QString& name = "quilt.png") {
        Data data;
        for (unsigned int v = 0; v < views; ++v) {
            data.inputFiles << m_dir.filePath(QString("view%1.png").arg(v));
            EXPECT_TRUE(viewfiles::write(data.inputFiles.last(), 8, 6, viewfiles::solid(v)));
        }
        data.outputFile = m_dir.filePath(name);
        data.layout = Quilt::BottomUp;
        data.rows = 2;
        data.cols = 2;
        data.blockWidth = 16;
        data.blockHeight = 12;
        return data;
    }
    QString path(const QString& name = "quilt.png") const { return m_dir.filePath(name); }
    QStringList outputs() const {
        QStringList names = workerfiles::entries(m_dir.path());
        names.removeIf([](const QString& name) { return name.startsWith("view"); });
        return names;
    }
    QTemporaryDir m_dir;
};

TEST_F(QuiltWorkerTest, WritesTheQuiltAsPngAt72PixelsPerInch) {
    // A ".jpg" path still receives PNG data.
    JobRun run{QuiltWorkerPayload(job(3, "quilt.jpg"))};
    run.start();
    EXPECT_EQ(run.finished, 1);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_EQ(run.saved, QStringList{path("quilt.jpg")});
    EXPECT_EQ(run.messages(),
              (QStringList{"Initialization", "Processing image 1 of 3", "Processing image 2 of 3",
                           "Processing image 3 of 3", "Writing image to disk", "Process completed"}));
    EXPECT_EQ(run.reports.last().getState(), Status::Completed);

    EXPECT_TRUE(workerfiles::read(path("quilt.jpg")).startsWith("\x89PNG"));
    const QImage quilt = QImage(path("quilt.jpg"), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(quilt.size(), QSize(32, 24));
    EXPECT_NEAR(quilt.dotsPerMeterX(), 72 / 0.0254, 1);
    // Bottom up: views 1 and 2 on the bottom row, view 3 above view 1, one black block.
    const auto rgb = [](unsigned int view) {
        const viewfiles::Rgb8 c = viewfiles::solid(view)(0, 0);
        return qRgb(c[0], c[1], c[2]);
    };
    EXPECT_EQ(quilt.pixel(0, 12), rgb(0));
    EXPECT_EQ(quilt.pixel(31, 23), rgb(1));
    EXPECT_EQ(quilt.pixel(15, 11), rgb(2));
    EXPECT_EQ(quilt.pixel(16, 0), qRgb(0, 0, 0));
}

TEST_F(QuiltWorkerTest, FailuresEndFailedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(Data&)> change;
        QString reason;
        QStringList outputs;
    };
    const Case cases[] = {
        {"no views", [](Data& d) { d.inputFiles.clear(); }, "no views", {}},
        {"missing view",
         [this](Data& d) { d.inputFiles[1] = path("missing.png"); },
         "Cannot read view " + path("missing.png"),
         {}},
        {"no rows", [](Data& d) { d.rows = 0; }, "at least one row", {}},
        {"no block width", [](Data& d) { d.blockWidth = 0; }, "at least one row", {}},
        {"unwritable folder",
         [](Data& d) { d.outputFile = "/proc/tessaloom-none/quilt.png"; },
         "/proc/tessaloom-none/quilt.png",
         {}},
        {"folder in place of the file",
         [this](Data& d) { d.outputFile = path("folder"); },
         path("folder"),
         {"folder"}},
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    for (const Case& c : cases) {
        Data data = job(3);
        c.change(data);
        JobRun run{QuiltWorkerPayload(std::move(data))};
        run.start();
        EXPECT_EQ(run.finished, 1) << c.name;
        EXPECT_TRUE(run.saved.isEmpty()) << c.name;
        ASSERT_EQ(run.errors.size(), 1) << c.name;
        EXPECT_TRUE(run.errors[0].contains(c.reason)) << c.name << ": " << run.errors[0].toStdString();
        EXPECT_EQ(run.reports.last().getState(), Status::Failed) << c.name;
        EXPECT_EQ(run.reports.last().getDescription(), run.errors[0]) << c.name;
        EXPECT_FALSE(run.allMessages().contains("Process completed")) << c.name;
        EXPECT_EQ(outputs(), QStringList{"folder"}) << c.name;
    }
}

TEST_F(QuiltWorkerTest, AnInterruptedJobWritesNoFile) {
    for (const char* at : {"Processing image 2 of 3", "Writing image to disk", "Saving image"}) {
        ASSERT_TRUE(workerfiles::write(path(), "previous quilt"));
        JobRun run{QuiltWorkerPayload(job(3))};
        run.interruptAt(at);
        run.start();
        EXPECT_EQ(run.finished, 1) << at;
        EXPECT_TRUE(run.errors.isEmpty()) << at;
        EXPECT_TRUE(run.saved.isEmpty()) << at;
        EXPECT_FALSE(run.allMessages().contains("Process completed")) << at;
        EXPECT_EQ(run.reports.last().getMessage(), "Interrupted") << at;
        EXPECT_EQ(run.reports.last().getState(), Status::Interrupted) << at;
        EXPECT_EQ(workerfiles::read(path()), "previous quilt") << at;
        EXPECT_EQ(outputs(), QStringList{"quilt.png"}) << at;
    }
}

} // namespace
