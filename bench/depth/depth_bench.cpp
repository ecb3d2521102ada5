// Times the depth-of-field blur, one depth estimate and one refocus on large
// photographs. Prints figures; asserts nothing.
//
// The real depth model is not available here, so the estimate runs a tiny
// stand-in model with the same input and output: the figure is the pipeline
// around the model (loading, squashing to 518 x 518, normalising, scaling back,
// two JPEG blobs), not the network itself.

#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/depthprocessor.h"

#include "common/config.h"
#include "data/filedata.h"
#include "depth/bokehutils.h"
#include "depth/depthestimatorservice.h"
#include "depth/testmodels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {
QImage photo(QSize size) {
    QRandomGenerator random(3);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] =
                qRgb(255 - x * 255 / (size.width() - 1), int(random.bounded(256)), int(random.bounded(256)));
    }
    return image;
}

QImage depthRamp(QSize size) {
    QImage depth(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            depth.scanLine(y)[x] = uchar(255 - x * 255 / (size.width() - 1));
    return depth;
}

void benchBlur() {
    for (const QSize size : {QSize(2000, 1500), QSize(4000, 3000)}) {
        const QImage image = photo(size);
        const QImage depth = depthRamp(size);
        for (const int passes : {1, 5}) {
            BokehUtils::Settings settings;
            settings.focusDepth = 0.0f;
            settings.blurAmount = 1.0f;
            settings.maxBlurRatio = 0.02f;
            settings.passes = passes;
            QElapsedTimer timer;
            timer.start();
            const QImage blurred =
                BokehUtils::blur(std::make_shared<StatusController>(), image, depth, settings);
            std::printf("blur %dx%d, %d pass(es), blur amount 1: %lld ms%s\n", size.width(), size.height(),
                        passes, timer.elapsed(), blurred.isNull() ? " (FAILED)" : "");
        }
        std::printf("  blur levels held per pass: %lld MB\n",
                    9LL * size.width() * size.height() * 4 / 1000000);
    }
}

void benchPipelines(const QDir& folder) {
    const QString path = folder.filePath("large.png");
    photo(QSize(4000, 3000)).save(path);
    auto file = std::make_shared<FileData>();
    file->setFilePath(path);

    QElapsedTimer timer;
    timer.start();
    auto depth = DepthProcessor(nullptr).run(file, QSize()).result();
    std::printf("depth pipeline 4000x3000, first call (loads the model): %lld ms%s\n", timer.elapsed(),
                depth ? "" : " (FAILED)");
    timer.restart();
    depth = DepthProcessor(nullptr).run(file, QSize()).result();
    std::printf("depth pipeline 4000x3000 (decode PNG, estimate, two JPEG blobs): %lld ms%s\n",
                timer.elapsed(), depth ? "" : " (FAILED)");
    if (!depth)
        return;

    file->setDepthThumbnail(depth->depthThumbBlob);
    file->setDepthImage(depth->depthPreviewBlob);
    file->setDepthThumbnailGenerated(true);
    for (const int passes : {1, 5}) {
        QSettings(Config::getSettingsFile(), QSettings::IniFormat).setValue("bokehQuality", passes);
        timer.restart();
        const auto refocused = BokehProcessor(std::make_shared<StatusController>(), {0.2, 0.5}, 1.0f)
                                   .run(file, QSize())
                                   .bokehFuture.result();
        std::printf("refocus 4000x3000 from the stored depth map, %d pass(es): %lld ms%s\n", passes,
                    timer.elapsed(), refocused ? "" : " (FAILED)");
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("models");
    QDir::setCurrent(folder.path());
    Config::setSettingsFile(QDir(folder.path()).filePath("settings.ini"));
    if (!TestModels::write(
            "good",
            QDir(folder.path()).filePath(QString("models/") + DepthEstimatorService::MODEL_FILE_NAME))) {
        std::fprintf(stderr, "could not write the stand-in depth model (python3-onnx missing?)\n");
        return 1;
    }
    benchBlur();
    benchPipelines(QDir(folder.path()));
    return 0;
}
