#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagewidget.h"
#include "tessaloom/gui/views/thumbimagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/imageutils.h"
#include "data/dataserializer.h"
#include "data/filesdata.h"
#include "data/projectdata.h"
#include "support/chartviews.h"
#include "support/waituntil.h"

#include <QAction>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int PatchSide = 40;

// The window, shown, over a project of every chart view on a page of the
// chart's own shape, without margins, so that the preview is the chart.
// Every other view is turned left for right: a view still shown when the
// next one is asked for does not pass for it.
class ViewColoursTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        bool turned = false;
        for (const ChartViews::View& view : ChartViews::views()) {
            const QString name = QString::fromLatin1(view.name);
            ASSERT_TRUE(ChartViews::write(path(name), view, PatchSide, turned)) << view.name;
            turned = !turned;
            auto file = std::make_shared<FileData>();
            file->setFilePath(path(name));
            file->setFileName(name);
            project->print()->image()->files()->append(file);
        }
        project->print()->setWidth("8");
        project->print()->setHeight("6");
        project->print()->setMarginWidth("0");
        project->print()->setMarginHeight("0");
        window.setModel(project);
        window.resize(1400, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto files = window.project()->print()->image()->files();
        ASSERT_TRUE(QTest::qWaitFor(
            [&files] {
                return std::ranges::all_of(*files,
                                           [](const auto& file) { return file->isThumbnailGenerated(); });
            },
            30000));
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 30000))
            << "waiting for the running jobs to end";
    }

    template <typename T> T* part(const char* name) const {
        auto* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The colours at the patch centres of the chart as the preview paints it.
    static std::vector<ColourCharts::Lab> shown(const ImagePreviewWidget& preview) {
        ImageWidget* label = preview.imageWidget();
        const QPixmap pixmap = label->pixmap();
        if (pixmap.isNull())
            return {};
        const QRect placed =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmap.size(), label->contentsRect());
        QList<QPoint> points;
        for (const QPoint& centre : ChartViews::centresIn(pixmap.size(), PatchSide))
            points << centre + placed.topLeft();
        return ChartViews::labsOf(label->grab().toImage(), points, 2);
    }

    // Waits until the preview shows the colours, and tells how far it is from them.
    static double distanceOnceShown(const ImagePreviewWidget& preview,
                                    const std::vector<ColourCharts::Lab>& expected) {
        static_cast<void>(QTest::qWaitFor(
            [&] { return ChartViews::largestDeltaE(shown(preview), expected) < Tolerance; }, 20000));
        return ChartViews::largestDeltaE(shown(preview), expected);
    }

    // A JPEG blob scaled to the screen stays this close to the file's
    // colours; a view shown in another space is off by 10 and more.
    static constexpr double Tolerance = 3.0;

    TessaloomWindow window{QString{}};
};

} // namespace

// The preview and the anaglyph of a view (the same view to both eyes, in
// colour) show what the view's profile makes of its values, as sRGB; so does
// the preview of its refocused image, a blob in the view's own colours.
TEST_F(ViewColoursTest, ThePreviewsShowEachViewInSrgb) {
    auto* strip = part<ThumbListView>("thumbListView");
    auto* preview = part<ThumbImagePreviewWidget>("thumbPreview");
    auto* anaglyphs = part<AnaglyphListView>("anaglyphListView");
    auto* anaglyph = part<AnaglyphImagePreviewWidget>("anaglyphPreview");
    ASSERT_TRUE(strip && preview && anaglyphs && anaglyph);
    const std::vector<ChartViews::View>& views = ChartViews::views();
    for (int row = 0; row < int(views.size()); ++row) {
        SCOPED_TRACE(views[std::size_t(row)].name);
        const std::vector<ColourCharts::Lab> expected =
            ColourCharts::labsAt(path(views[std::size_t(row)].name), ColourCharts::patchCentres(PatchSide));
        part<QAction>("singleViewAction")->trigger();
        auto* mediator = window.findChild<ThumbListViewMediator*>();
        ASSERT_NE(mediator, nullptr);
        mediator->setPreviewMode(NORMAL);
        strip->setCurrentIndex(strip->model()->index(row, 0));
        EXPECT_LT(distanceOnceShown(*preview, expected), Tolerance);

        // A refocused image in the view's own colours, upside down to tell it from the view.
        const std::shared_ptr<FileData> file = strip->model()->itemFromIndex(strip->model()->index(row, 0));
        const QImage upsideDown = ImageUtils::readImageInOwnColours(file->filePath()).mirrored(false, true);
        file->setBokehImage(ImageUtils::imageToBlob(upsideDown));
        file->setBokehImageGenerated(true);
        mediator->setPreviewMode(REFOCUSED);
        QList<QPoint> turnedCentres;
        for (const QPoint& centre : ColourCharts::patchCentres(PatchSide))
            turnedCentres << QPoint(centre.x(), upsideDown.height() - 1 - centre.y());
        EXPECT_LT(distanceOnceShown(*preview, ColourCharts::labsAt(file->filePath(), turnedCentres)),
                  Tolerance)
            << "refocused";

        part<QAction>("anaglyphViewAction")->trigger();
        anaglyph->setAnaglyphPreviewMode(COLORED);
        anaglyphs->setLeftIndex(anaglyphs->model()->index(row, 0));
        anaglyphs->setRightIndex(anaglyphs->model()->index(row, 0));
        EXPECT_LT(distanceOnceShown(*anaglyph, expected), Tolerance);
    }
}
