/*
 * Checks the background generation of thumbnails and previews for a list of views. Binding a list
 * gives each file the loading picture at once and queues its job; a result comes back later as one
 * dataChanged per file. The queueing tests use a fake factory that logs its jobs and a gate that
 * holds a chosen job, so a test can change or destroy the model while that job runs. The other
 * tests put real, damaged, oversized and irregular files through the real generator. Results are
 * awaited with waitUntil before they are compared.
 */
#include "common/messagecapture.h"
#include "generationfixtures.h"
#include "viewfixtures.h"
#include "support/qtprinters.h"
#include "support/specialfiles.h"

#include "common/imageutils.h"
#include "data/filesdata.h"
#include "interlacer/craftedpng.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "viewdecoder/memorybudget.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace generationfixtures;

namespace {

// The third argument of dataChanged is the list of changed roles.
QList<int> rolesOf(const QList<QVariant>& arguments) { return arguments.at(2).value<QList<int>>(); }

std::shared_ptr<FileData> fileAt(const QString& path) {
    auto file = std::make_shared<FileData>();
    file->setFilePath(path);
    file->setFileName(path.section('/', -1));
    return file;
}

// Named once they are in the list, so that no role stays queued for a first announcement.
std::shared_ptr<FilesData> filesAt(const QStringList& paths) {
    auto files = std::make_shared<FilesData>();
    for (const QString& path : paths) {
        files->append(std::make_shared<FileData>());
        const auto& file = files->item(static_cast<int>(files->size() - 1));
        file->setFilePath(path);
        file->setFileName(path.section('/', -1));
    }
    return files;
}

QSize loadingPictureSize() {
    // The loading picture is scaled into the 80 pixel thumbnail box with its proportions kept, so
    // one side may be shorter.
    return QImage(":/resources/images/LoadingImage.svg").size().scaled(80, 80, Qt::KeepAspectRatio);
}

QSize decodedSize(const QByteArray& blob) { return ImageUtils::blobToImage(blob).size(); }

// A picture with some structure, so that JPEG has real work to do.
QImage photo(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // RGB32 stores one 32-bit value per pixel, so a scan line can be written as an array of
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red grows with x and green with y, so a pixel's colour tells its position: at x = 1200
        // of 1600, red is 191. The blue pattern stays within 0 to 252.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), ((x ^ y) & 0x3F) * 4);
    }
    return image;
}

// A one-thread model whose jobs come from the fake factory.
struct OneThread {
    explicit OneThread(Gate* gate = nullptr) {
        model.setImagesGeneratorFactory(std::make_unique<FakeFactory>(&log, gate));
    }
    // Declared before the model, so it is destroyed after it. The model waits for its running job
    // on destruction, and that job may still write here.
    JobLog log;
    ImageListViewModel model{1};
};

} // namespace

TEST(ImagesGenerationTest, PoolSizeIsThreeQuartersOfTheCores) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {8, 6}, {16, 12}, {0, 1}};
    for (const auto& [cores, threads] : cases)
        EXPECT_EQ(ImageListViewModel::defaultThreadCount(cores), threads) << cores << " cores";
    EXPECT_EQ(ImageListViewModel().maxThreadCount(),
              ImageListViewModel::defaultThreadCount(QThread::idealThreadCount()));
    EXPECT_EQ(ImageListViewModel(5).maxThreadCount(), 5);
}

// With rows 1 to 4 of six visible, the start is 3, then 2 and 4, then 1 and 5, and row 0 comes
// last because nothing is left above.
TEST(ImagesGenerationTest, PriorityOrderTable) {
    const struct {
        int count;
        QList<int> visible;
        QList<int> order;
    } cases[] = {
        {5, {}, {0, 1, 2, 3, 4}},
        {0, {3}, {}},
        {5, {7}, {4, 3, 2, 1, 0}},
        {5, {-2}, {0, 1, 2, 3, 4}},
        {6, {1, 2, 3, 4}, {3, 2, 4, 1, 5, 0}},
        {10, {2, 3, 4, 5}, {4, 3, 5, 2, 6, 1, 7, 0, 8, 9}},
        {1, {0}, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageListViewModel::calculatePriorityOrder(c.count, c.visible), c.order) << c.count;
}

TEST(ImagesGenerationTest, SetModelShowsLoadingPicturesAndQueuesEveryFileInPriorityOrder) {
    Gate gate;
    // Row 3 is the first in priority order, so holding it blocks the single thread, and no result
    // can mix with the loading pictures checked below.
    gate.heldPath = "/v/3";
    OneThread one(&gate);
    auto files = filesAt({"/v/0", "/v/1", "/v/2", "/v/3", "/v/4", "/v/5"});
    files->item(2)->setThumbnailGenerated(true); // generated or not, setModel redoes every file
    QSignalSpy changed(&one.model, &QAbstractItemModel::dataChanged);
    MessageCapture capture;

    one.model.setModel(files, {1, 2, 3, 4});

    EXPECT_TRUE(capture.contains("Prioritizing thumbnail generation for visible items. Center index: 3"));
    // The generators are created within setModel, so this order can be compared without waiting,
    // even though the first job is still held.
    EXPECT_EQ(one.log.created, (QStringList{"/v/3", "/v/2", "/v/4", "/v/1", "/v/5", "/v/0"}));
    // Every thumbnail is the loading picture at once, announced as role 260 alone.
    ASSERT_EQ(changed.size(), 6);
    for (const auto& arguments : changed)
        EXPECT_EQ(rolesOf(arguments), QList<int>{FileData::ThumbnailRole});
    ASSERT_FALSE(loadingPictureSize().isEmpty());
    for (const auto& file : *files) {
        EXPECT_EQ(decodedSize(file->thumbnail()), loadingPictureSize()) << file->filePath().toStdString();
        EXPECT_TRUE(file->image().isEmpty());
    }
    // The files share the same loading picture, byte for byte.
    EXPECT_EQ(files->item(0)->thumbnail(), files->item(5)->thumbnail());

    gate.open.release();
    // Six changes for the loading pictures and one result for each of the six files.
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 12; }));
    // The single thread works through the queue in the order in which it was filled.
    EXPECT_EQ(one.log.generated(), one.log.created);
    EXPECT_EQ(files->item(3)->thumbnail(), "t:/v/3");
    EXPECT_EQ(files->item(3)->image(), "i:/v/3");
}

TEST(ImagesGenerationTest, NoVisibleRowsLogsNothingAndKeepsListOrder) {
    OneThread one;
    // Capturing has to begin before setModel, which is where the message would be logged.
    MessageCapture capture;
    one.model.setModel(filesAt({"/v/a", "/v/b", "/v/c"}), {});
    EXPECT_FALSE(capture.contains("Prioritizing"));
    EXPECT_EQ(one.log.created, (QStringList{"/v/a", "/v/b", "/v/c"}));
}

TEST(ImagesGenerationTest, InsertedRowsGenerateOnlyFilesNotYetGenerated) {
    OneThread one;
    auto files = filesAt({"/v/a"});
    one.model.setModel(files, {});
    ASSERT_TRUE(waitUntil([&] { return files->item(0)->isThumbnailGenerated(); }));
    // Clears the entry for the first file, so that what follows shows just the jobs caused by
    // insertions.
    one.log.created.clear();

    // A duplicate of a generated view keeps its pictures and is not redone.
    one.model.insertItem(1, std::make_shared<FileData>(*files->item(0)));
    EXPECT_TRUE(one.log.created.isEmpty());
    EXPECT_EQ(files->item(1)->thumbnail(), "t:/v/a");

    // A new view, inserted by the model or by the list itself, is generated.
    one.model.insertItem(0, fileAt("/v/new"));
    // The list now holds the new view, the original and its duplicate, so row 3 is the end.
    files->insert(3, fileAt("/v/listed"));
    EXPECT_EQ(one.log.created, (QStringList{"/v/new", "/v/listed"}));

    // Binding a second list does not double the reaction to insertions.
    auto second = filesAt({});
    one.model.setModel(second, {});
    one.log.created.clear();
    second->append(fileAt("/v/once"));
    // If the insertion signal were connected once more on each setModel, the path would be logged
    // twice here.
    EXPECT_EQ(one.log.created, QStringList{"/v/once"});
}

TEST(ImagesGenerationTest, RealFilesGiveBlobsOfTheirSizesAndOneChangePerFile) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("tif"));
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("svg"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath("large.jpg");
    const QString png = dir.filePath("small.png");
    const QString tiff = dir.filePath("wide.tif");
    const QString missing = dir.filePath("missing.jpg");
    ASSERT_TRUE(photo(QSize(4000, 3000)).save(jpeg, "JPEG", 85));
    ASSERT_TRUE(photo(QSize(300, 200)).save(png, "PNG"));
    ASSERT_TRUE(photo(QSize(1000, 400)).save(tiff, "TIFF"));
    // A path that cannot be read yields an error picture instead of an empty image, so its size is
    // measured here rather than fixed in the test.
    const QSize errorSize = ImageUtils::loadImage(missing, 2000, Qt::KeepAspectRatio).size();
    ASSERT_FALSE(errorSize.isEmpty());

    // Sizes keep the proportions within boxes of 80 and 2000 pixels: 300 x 200 gives a thumbnail
    // of 80 x 53, with 53.3 cut to whole pixels, and 4000 x 3000 gives a preview of 2000 x 1500.
    const struct {
        QString path;
        QSize thumbnail;
        QSize image;
    } cases[] = {
        {jpeg, {80, 60}, {2000, 1500}},
        // A smaller source keeps its own size in the preview; only the thumbnail is enlarged.
        {png, {80, 53}, {300, 200}},
        {tiff, {80, 32}, {1000, 400}},
        {missing, errorSize.scaled(80, 80, Qt::KeepAspectRatio), errorSize},
    };
    QStringList paths;
    for (const auto& c : cases)
        paths.append(c.path);
    auto files = filesAt(paths);
    ImageListViewModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setModel(files, {});
    // The loading pictures are announced during setModel, so changes from this position on are
    // results.
    const qsizetype loading = changed.size();
    ASSERT_EQ(loading, 4);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == loading + 4; }));

    QList<int> rowsChanged;
    for (qsizetype i = loading; i < changed.size(); ++i) {
        const QModelIndex topLeft = changed.at(i).at(0).value<QModelIndex>();
        EXPECT_EQ(topLeft, changed.at(i).at(1).value<QModelIndex>());
        // Thumbnail, preview and both refocused pictures arrive in one signal, so a view repaints
        // once per file.
        EXPECT_EQ(rolesOf(changed.at(i)),
                  (QList<int>{FileData::ThumbnailRole, FileData::ImageRole, FileData::RefocusedThumbnailRole,
                              FileData::RefocusedImageRole}));
        rowsChanged.append(topLeft.row());
    }
    // The default model may use several threads, so the files can finish in any order.
    std::ranges::sort(rowsChanged);
    EXPECT_EQ(rowsChanged, (QList<int>{0, 1, 2, 3}));
    for (int row = 0; row < 4; ++row) {
        const auto& file = files->item(row);
        SCOPED_TRACE(file->filePath().toStdString());
        EXPECT_TRUE(file->isThumbnailGenerated());
        EXPECT_EQ(decodedSize(file->thumbnail()), cases[row].thumbnail);
        EXPECT_EQ(decodedSize(file->image()), cases[row].image);
        // Until a refocus replaces them, the refocused pictures equal the plain ones.
        EXPECT_EQ(file->refocusedThumbnail(), file->thumbnail());
        EXPECT_EQ(file->refocusedImage(), file->image());
    }
}

// A damaged view shows the error picture, whose tip tells why.
TEST(ImagesGenerationTest, UndecodableFileGivesTheErrorPictureAndTellsWhy) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    {
        // A PNG whose header the reader accepts and whose pixel data fail their check.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        photo(QSize(256, 256)).save(&buffer, "PNG");
        QByteArray bytes = buffer.data();
        // Inverting 30 bytes in the middle changes each of them for certain, while the length and
        // the header at the start stay as they were.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 30; ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        file.write(bytes);
    }
    // Called directly, without a model or thread, to get the blobs and the error text that the
    // model's tip is compared with.
    ImagesGenerator generator({80, 2000}, fileAt(broken));
    const QList<QByteArray> blobs = generator.generateImages(broken, {80, 2000});
    ASSERT_EQ(blobs.size(), 2);
    const QSize errorSize =
        ImageUtils::loadImage(dir.filePath("missing.png"), 2000, Qt::KeepAspectRatio).size();
    // Blobs come in the order of the requested sizes, so the one at 1 is the preview.
    EXPECT_EQ(ImageUtils::blobToImage(blobs.at(1)).size(), errorSize);
    EXPECT_TRUE(
        generator.readError().startsWith("Cannot read view " + broken + ": it is damaged or truncated: "))
        << generator.readError().toStdString();

    auto files = filesAt({broken});
    ImageListViewModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setModel(files, {});
    const qsizetype loading = changed.size();
    ASSERT_TRUE(waitUntil([&] { return changed.size() > loading; }));
    // Tips were not switched on for this model, so a read error is shown regardless of that
    // setting.
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), generator.readError());
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "broken.png");
}

// A view whose reduced read would still hold more than the budget shows the
// error picture, whose tip gives the figures.
TEST(ImagesGenerationTest, AViewBeyondTheBudgetGivesTheErrorPictureWithTheFiguresInItsTip) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.png");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(craftedpng::bytes(200000, 200000, true));
    }
    ImagesGenerator generator({80, 2000}, fileAt(huge));
    // Even a refused view gives both blobs, so a caller can rely on one per requested size.
    EXPECT_EQ(generator.generateImages(huge, {80, 2000}).size(), 2);
    // Formatted like the message, in whole decimal megabytes, because the limit depends on the
    // machine running the test.
    const QString limit = QString::number(double(MemoryBudget::bytes()) / 1e6, 'f', 0);
    // The path is escaped since it may hold characters with a meaning in a pattern. The needed
    // amount may be any number, but the declared size and the limit must match exactly.
    const QRegularExpression figures(
        "^Cannot read view " + QRegularExpression::escape(huge) +
        ": it declares 200000 x 200000 pixels, which need \\d+ MB, more than the " + limit +
        " MB that views may use \\(three quarters of this machine's memory\\)$");
    EXPECT_TRUE(figures.match(generator.readError()).hasMatch()) << generator.readError().toStdString();

    auto files = filesAt({huge});
    ImageListViewModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setModel(files, {});
    const qsizetype loading = changed.size();
    ASSERT_TRUE(waitUntil([&] { return changed.size() > loading; }));
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), generator.readError());
}

// Qt's readers refuse pictures above their allocation limit (256 MB, a 12000 x
// 8000 view); lowered to 1 MB, a 1600 x 1200 view stands for such a view.
TEST(ImagesGenerationTest, PngAndTiffViewsAboveTheReaderLimitGetTheirThumbnailAndPreview) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage source = photo(QSize(1600, 1200));
    const QString png = dir.filePath("large.png");
    const QString tiff = dir.filePath("large.tif");
    ASSERT_TRUE(source.save(png, "PNG"));
    ASSERT_TRUE(source.save(tiff, "TIFF"));
    // The limit is global to the process, so the old value is kept to be put back.
    const int limit = QImageReader::allocationLimit();
    QList<QByteArray> blobs[2];
    // Decoded at four bytes a pixel, 1600 x 1200 needs about 7.7 MB, well above this limit of 1
    // MB.
    QImageReader::setAllocationLimit(1);
    for (int i = 0; i < 2; ++i) {
        const QString path = i == 0 ? png : tiff;
        blobs[i] = ImagesGenerator({80, 2000}, fileAt(path)).generateImages(path, {80, 2000});
    }
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave the low limit to later tests.
    QImageReader::setAllocationLimit(limit);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "PNG" : "TIFF");
        ASSERT_EQ(blobs[i].size(), 2);
        EXPECT_EQ(decodedSize(blobs[i].at(0)), QSize(80, 60));
        const QImage preview = ImageUtils::blobToImage(blobs[i].at(1));
        // Both sides are below 2000, so the preview keeps the full size of the source.
        ASSERT_EQ(preview.size(), QSize(1600, 1200));
        // The gradient of the source, not a blank page.
        EXPECT_NEAR(qRed(preview.pixel(1200, 300)), qRed(source.pixel(1200, 300)), 6);
        // The expected level at both sampled points is 191, far from the 0 or 255 of a blank page.
        // Six levels of slack allow for lossy encoding.
        EXPECT_NEAR(qGreen(preview.pixel(1200, 900)), qGreen(source.pixel(1200, 900)), 6);
    }
}

TEST(ImagesGenerationTest, FileRemovedWhileQueuedGetsNothing) {
    Gate gate;
    gate.heldPath = "/v/a";
    OneThread one(&gate);
    auto files = filesAt({"/v/a", "/v/b", "/v/c"});
    one.model.setModel(files, {});
    // Once the first job has entered the gate, the other two are certain to be still waiting for
    // the thread.
    ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));
    // A weak pointer shows whether anything still owns the file. It must expire on removal, so a
    // queued job may not keep its file alive.
    std::weak_ptr<FileData> removed = files->item(1);
    // Created after the loading pictures were announced, so it counts results alone: one for a and
    // one for c.
    QSignalSpy changed(&one.model, &QAbstractItemModel::dataChanged);

    one.model.removeRows(QList<int>{1});
    EXPECT_TRUE(removed.expired());
    gate.open.release();
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 2; }));
    // Gives a stray result for the removed file time to arrive before the final counts.
    QThread::msleep(20);
    QCoreApplication::processEvents();

    EXPECT_EQ(one.log.generated(), (QStringList{"/v/a", "/v/c"}));
    EXPECT_EQ(changed.size(), 2);
    for (const auto& arguments : changed)
        EXPECT_NE(arguments.at(0).value<QModelIndex>().row(), -1);
}

// Both ways of leaving a list must drop the waiting jobs b and c. The running job cannot be called
// back, and its result still goes to its own file, which the test keeps alive through the old
// list.
TEST(ImagesGenerationTest, NewListOrResetDropsTheQueueWhileTheRunningJobFillsItsOwnFile) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "setModel");
        Gate gate;
        gate.heldPath = "/v/a";
        OneThread one(&gate);
        auto files = filesAt({"/v/a", "/v/b", "/v/c"});
        one.model.setModel(files, {});
        ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));

        auto next = filesAt({"/v/d"});
        QSignalSpy modelReset(&one.model, &QAbstractItemModel::modelReset);
        if (reset) {
            // The list's own signals are sent here, since the model follows them to reset itself.
            // Nothing is queued again afterwards, so the log ends with a alone.
            emit files->beginReset();
            emit files->endReset();
        } else {
            one.model.setModel(next, {});
        }
        EXPECT_EQ(modelReset.size(), 1);
        gate.open.release();
        const auto& running = files->item(0);
        ASSERT_TRUE(waitUntil([&] { return running->isThumbnailGenerated(); }));
        if (!reset) {
            // The new list's job waits behind the running one on the single thread, so it needs
            // its own wait.
            ASSERT_TRUE(waitUntil([&] { return next->item(0)->isThumbnailGenerated(); }));
        }
        QThread::msleep(20);
        QCoreApplication::processEvents();

        EXPECT_EQ(running->thumbnail(), "t:/v/a");
        EXPECT_EQ(running->image(), "i:/v/a");
        EXPECT_FALSE(files->item(1)->isThumbnailGenerated());
        EXPECT_FALSE(files->item(2)->isThumbnailGenerated());
        EXPECT_EQ(one.log.generated(), reset ? QStringList{"/v/a"} : QStringList({"/v/a", "/v/d"}));
    }
}

TEST(ImagesGenerationTest, DestroyingTheModelMidJobIsClean) {
    // The gate, the log and the files are declared before the model, so they outlive the job that
    // uses them.
    Gate gate;
    gate.heldPath = "/v/a";
    JobLog log;
    auto files = filesAt({"/v/a", "/v/b", "/v/c"});
    auto model = std::make_unique<ImageListViewModel>(1);
    model->setImagesGeneratorFactory(std::make_unique<FakeFactory>(&log, &gate));
    model->setModel(files, {});
    ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));

    // The destructor waits for the running job, so the gate opens from another thread.
    std::thread opener([&] {
        // The pause lets the destructor begin while the job is still held. Opening the gate first
        // could let the job finish before the model goes.
        QThread::msleep(50);
        gate.open.release();
    });
    model.reset();
    opener.join();
    // Delivers whatever is still queued for this thread, so that a late result would show in the
    // checks below.
    QCoreApplication::processEvents();

    EXPECT_EQ(log.generated(), QStringList{"/v/a"});
    // The result of the running job was meant for the model and went with it.
    for (const auto& file : *files)
        EXPECT_FALSE(file->isThumbnailGenerated());
}

// The strip shows the error picture for a view that is no regular file, at
// once: nothing waits on a FIFO or reads a device without end.
TEST(ImagesGenerationTest, FilesThatAreNotRegularGiveTheErrorPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The irregular files must give the same error picture as a missing one.
    const QSize errorSize =
        ImageUtils::loadImage(dir.filePath("missing.png"), 2000, Qt::KeepAspectRatio).size();
    ASSERT_FALSE(errorSize.isEmpty());
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].name);
        // Each kind gets its own folder, because they all use the name view.png.
        const QString folder = dir.filePath(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kinds[k].make(folder, "view.png"));
        const QString view = folder + "/view.png";
        ImagesGenerator generator({80, 2000}, fileAt(view));
        // Runs on the test's own thread, so a read that blocked would hang the test here.
        const QList<QByteArray> blobs = generator.generateImages(view, {80, 2000});
        // Done before the assertions, because a failing ASSERT_EQ leaves the test at once and
        // would skip it.
        specialfiles::releaseReaders(view);
        ASSERT_EQ(blobs.size(), 2);
        EXPECT_EQ(decodedSize(blobs.at(0)), errorSize.scaled(80, 80, Qt::KeepAspectRatio));
        EXPECT_EQ(decodedSize(blobs.at(1)), errorSize);
    }
}
