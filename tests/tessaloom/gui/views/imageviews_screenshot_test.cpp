#include "generationfixtures.h"
#include "photofixtures.h"

#include "data/filesdata.h"
#include "support/windowshot.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using generationfixtures::waitUntil;

namespace {

// Generates the even rows at once and holds the odd ones until the gate opens.
class HalfHeldGenerator final : public ImagesGenerator {
public:
    HalfHeldGenerator(const QList<int>& sizes, const std::shared_ptr<FileData>& file, QSemaphore* gate)
        : ImagesGenerator(sizes, file)
        , m_gate(gate) {}
    QList<QByteArray> generateImages(const QString& path, const QList<int>& sizes) override {
        if (path.contains("held")) {
            m_gate->acquire();
            m_gate->release();
        }
        return ImagesGenerator::generateImages(path, sizes);
    }

private:
    QSemaphore* m_gate;
};

class HalfHeldFactory final : public ImagesGeneratorFactory {
public:
    explicit HalfHeldFactory(QSemaphore* gate)
        : m_gate(gate) {}
    std::unique_ptr<ImagesGenerator> createImageGenerator(const QList<int>& sizes,
                                                          const std::shared_ptr<FileData>& file) override {
        return std::make_unique<HalfHeldGenerator>(sizes, file, m_gate);
    }

private:
    QSemaphore* m_gate;
};

} // namespace

// Eight views of which four are still loading: the loading picture stands in for them.
TEST(ImageViewsScreenshot, StripHalfGenerated) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto files = std::make_shared<FilesData>();
    for (int i = 0; i < 8; ++i) {
        const QString name = QString("view-%1-%2.jpg").arg(i).arg(i % 2 ? "held" : "ready");
        ASSERT_TRUE(
            photofixtures::landscape(QSize(640, 427), i % 3 != 2, 30 + 40 * i).save(dir.filePath(name)));
        files->append(std::make_shared<FileData>());
        files->item(i)->setFilePath(dir.filePath(name));
        files->item(i)->setFileName(name);
    }
    QSemaphore gate;
    {
        // A thread per view, so that the held jobs cannot keep the others waiting.
        ImageListViewModel model(8);
        model.setImagesGeneratorFactory(std::make_unique<HalfHeldFactory>(&gate));
        // Opens the gate before the model waits for its jobs, also when the test stops early.
        const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> opener(&gate,
                                                                        [](QSemaphore* g) { g->release(); });
        ThumbListView strip;
        strip.resize(8 * 90 + 8, 110);
        model.setModel(files, strip.getVisibleIndices());
        strip.setModel(&model);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        ASSERT_TRUE(waitUntil([&] {
            int generated = 0;
            for (const auto& file : *files)
                generated += file->isThumbnailGenerated();
            return generated == 4;
        }));
        EXPECT_FALSE(WindowShot::save(&strip, "strip-half-generated").isEmpty());
    }
}
