#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/runningjobs.h"

#include "tessaloom/actions/pipelinefixture.h"

#include "common/sessionsettings.h"
#include "data/bokehdata.h"
#include "data/dataserializer.h"
#include "data/filesdata.h"
#include "data/projectdata.h"
#include "support/chartviews.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int PatchSide = 20;

// Chart views beside the depth model, each with a stored depth map that
// holds the whole picture in front: the refocus blurs nothing away, so the
// refocused colours are the view's.
class RefocusColoursTest : public PipelineFixture {
protected:
    std::shared_ptr<FileData> chartView(const ChartViews::View& view, bool storedDepth = true) {
        const QString path = QDir(m_models.path()).filePath(QString::fromLatin1(view.name));
        EXPECT_TRUE(ChartViews::write(path, view, PatchSide)) << view.name;
        auto file = viewAt(path);
        file->setFileName(QString::fromLatin1(view.name));
        if (storedDepth) {
            QImage near(ColourCharts::chartSize(PatchSide), QImage::Format_Grayscale8);
            near.fill(255);
            file->setDepthThumbnail(ImageUtils::imageToBlob(near.scaled(80, 80, Qt::KeepAspectRatio)));
            file->setDepthImage(ImageUtils::imageToBlob(near));
            file->setDepthThumbnailGenerated(true);
        }
        return file;
    }

    static std::vector<ColourCharts::Lab> fileLabs(const QString& path) {
        return ColourCharts::labsAt(path, ColourCharts::patchCentres(PatchSide));
    }

    static std::vector<ColourCharts::Lab> shown(const QImage& image) {
        return ChartViews::labsOf(image, ChartViews::centresIn(image.size(), PatchSide));
    }

    // The profile a blob embeds, read back from a file of its bytes.
    QByteArray embedded(const QByteArray& blob) const {
        const QString path = QDir(m_models.path()).filePath("blob.jpg");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(blob) != blob.size())
            return {};
        file.close();
        return ColourCharts::embeddedProfile(path);
    }

    // What a picture carries when made from the view: its own RGB profile,
    // else none or sRGB's.
    static void expectCarried(const QByteArray& carried, const ChartViews::View& view) {
        if (ChartViews::ownRgb(view))
            EXPECT_EQ(carried, ChartViews::icc(view.profile));
        else
            EXPECT_TRUE(carried.isEmpty() || QColorSpace::fromIccProfile(carried) == QColorSpace::SRgb);
    }
};

} // namespace

// The refocused image, its blobs and so the window's preview keep the view's
// colours: the image and the blobs carry the view's own profile.
TEST_F(RefocusColoursTest, TheRefocusedImageCarriesTheViewsProfile) {
    for (const ChartViews::View& view : ChartViews::views()) {
        SCOPED_TRACE(view.name);
        auto file = chartView(view);
        auto controller = std::make_shared<StatusController>();
        const auto bokeh =
            BokehProcessor(controller, {0.5, 0.5}, 1.0f).run(file, QSize()).bokehFuture.result();
        ASSERT_TRUE(bokeh.has_value()) << bokeh.error().toStdString();

        expectCarried(bokeh->image.colorSpace().isValid() ? bokeh->image.colorSpace().iccProfile()
                                                          : QByteArray(),
                      view);
        const std::vector<ColourCharts::Lab> expected = fileLabs(file->filePath());
        EXPECT_LT(ChartViews::largestDeltaE(shown(bokeh->image), expected), 3.0);
        for (const QByteArray& blob : {bokeh->thumbBlob, bokeh->preview})
            expectCarried(embedded(blob), view);
        EXPECT_LT(ChartViews::largestDeltaE(shown(ImageUtils::blobToImage(bokeh->preview)), expected), 3.0);
    }
}

// Without a stored depth map the estimator reads the view in sRGB: an Adobe
// RGB chart gives the depth map of the same chart untagged, while the
// refocused image keeps Adobe RGB.
TEST_F(RefocusColoursTest, TheEstimatorSeesSrgbAndTheBlurKeepsTheProfile) {
    const ChartViews::View adobe{"adobe.jpg", ChartViews::Profile::AdobeRgb, 8};
    const ChartViews::View untagged{"untagged.png", ChartViews::Profile::None, 8};
    auto controller = std::make_shared<StatusController>();
    const auto adobeRun = BokehProcessor(controller, {0.5, 0.5}, 1.0f).run(chartView(adobe, false), QSize());
    const auto untaggedRun =
        BokehProcessor(controller, {0.5, 0.5}, 1.0f).run(chartView(untagged, false), QSize());
    const auto adobeBokeh = adobeRun.bokehFuture.result();
    const auto adobeDepth = adobeRun.depthFuture.result();
    const auto untaggedDepth = untaggedRun.depthFuture.result();
    ASSERT_TRUE(adobeBokeh.has_value()) << adobeBokeh.error().toStdString();
    ASSERT_TRUE(adobeDepth.has_value());
    ASSERT_TRUE(untaggedDepth.has_value());

    EXPECT_EQ(adobeBokeh->image.colorSpace().iccProfile(), ChartViews::icc(adobe.profile));
    EXPECT_TRUE(embedded(adobeDepth->preview).isEmpty()) << "a depth map is data";
    const QImage fromAdobe =
        ImageUtils::blobToImage(adobeDepth->preview).convertToFormat(QImage::Format_Grayscale8);
    const QImage fromSrgb =
        ImageUtils::blobToImage(untaggedDepth->preview).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(fromAdobe.size(), fromSrgb.size());
    for (const QPoint& centre : ChartViews::centresIn(fromAdobe.size(), PatchSide))
        EXPECT_NEAR(fromAdobe.pixelColor(centre).red(), fromSrgb.pixelColor(centre).red(), 4) << centre.x();
}

// An exported refocused JPEG embeds the view's profile and shows the view's
// colours through it.
TEST_F(RefocusColoursTest, TheExportedFocusImageCarriesTheViewsProfile) {
    SessionSettings::init(Config::getSettingsFile());
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    project->bokeh()->setBlurAmount("1");
    project->bokeh()->setFocusPoint(Position2DData("0.5", "0.5"));
    auto list = std::make_shared<FilesData>();
    for (const ChartViews::View& view : ChartViews::views())
        list->append(chartView(view));
    const QString out = QDir(m_models.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));

    QWidget window;
    BokehExportAction action(list, &window);
    action.setProject(project);
    ModalHelper modal;
    modal.typeFileName(out).leaveAlone("Export bokeh images");
    action.trigger();
    ASSERT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
        << "waiting for the running jobs to end";
    QueuedEvents::deliver(10);
    EXPECT_TRUE(modal.allAnswered());

    for (const ChartViews::View& view : ChartViews::views()) {
        SCOPED_TRACE(view.name);
        const QString stem = QString::fromLatin1(view.name).section('.', 0, 0);
        const QString exported = QDir(out).filePath("focus-" + stem + ".jpg");
        ASSERT_TRUE(QFile::exists(exported)) << QDir(out).entryList(QDir::Files).join(", ").toStdString();
        expectCarried(ColourCharts::embeddedProfile(exported), view);
        // JPEG at quality 90 on saturated patches; a view shown in the wrong
        // space is off by 10 and more.
        EXPECT_LT(ChartViews::largestDeltaE(fileLabs(exported),
                                            fileLabs(QDir(m_models.path()).filePath(view.name))),
                  5.0);
    }
}
