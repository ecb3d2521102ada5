#pragma once

#include "depth/depthestimatorservice.h"
#include "depth/modelfolder.h"

#include "common/config.h"
#include "common/imageutils.h"
#include "data/filedata.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

#include <memory>

// A working folder with the red-channel depth model in place, photographs
// written on demand, and a settings file of the test's own.
class PipelineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_models.writeModel("good"));
        Config::setSettingsFile(QDir(m_models.path()).filePath("settings.ini"));
    }

    // Red falls from left (near, 255) to right (far, 0); green and blue are
    // noise, so that blurring shows. The red-channel model reads red as depth.
    static QImage nearLeftPhoto(int width, int height) {
        QRandomGenerator random(5);
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int red = x < width / 2 ? 255 : 0;
                image.setPixel(x, y, qRgb(red, int(random.bounded(256)), int(random.bounded(256))));
            }
        return image;
    }

    std::shared_ptr<FileData> view(const QImage& photo, const QString& name = "view.png") {
        const QString path = QDir(m_models.path()).filePath(name);
        EXPECT_TRUE(photo.save(path));
        return viewAt(path);
    }

    static std::shared_ptr<FileData> viewAt(const QString& path) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(path);
        return file;
    }

    static QSize blobSize(const QByteArray& blob) { return ImageUtils::blobToImage(blob).size(); }

    ModelFolder m_models;
};

// The service keeps a loaded model for the life of the process; tests that need
// it unloaded only run in a process of their own (as ctest runs them).
#define SKIP_WHEN_MODEL_LOADED()                                                                             \
    if (DepthEstimatorService::instance()->getEstimator())                                                   \
        GTEST_SKIP() << "the model is already loaded in this process";
