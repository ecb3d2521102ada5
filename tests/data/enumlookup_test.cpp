#include "qtprinters.h"

#include "data/enumlookup.h"
#include "data/imagerenderingtype.h"
#include "data/lengthunitdata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"
#include "data/quiltlayout.h"
#include "data/transitiontype.h"
#include "data/videoformat.h"
#include "data/videoresolution.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

struct Row {
    int id;
    QString name;
    QString label;
};

// Identifier, name and label of every value in list order, and each value
// found again by its identifier and by its exact name.
template <typename T> void expectValues(const QList<Row>& rows) {
    const QList<const T*> values = T::list();
    ASSERT_EQ(values.size(), rows.size());
    EXPECT_EQ(T::map().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name.toStdString());
        EXPECT_EQ(values[i]->id(), rows[i].id);
        EXPECT_EQ(values[i]->name(), rows[i].name);
        EXPECT_EQ(values[i]->label(), rows[i].label);
        EXPECT_EQ(T::get(rows[i].id), values[i]);
        EXPECT_EQ(EnumLookup::byName<T>(rows[i].name), values[i]);
        EXPECT_EQ(EnumLookup::byName<T>(rows[i].name.toLower() + "x"), nullptr);
        EXPECT_EQ(EnumLookup::byName<T>(rows[i].label == rows[i].name ? "" : rows[i].label), nullptr);
    }
}

} // namespace

TEST(EnumLookupTest, ModelEnumerationsInOrderOfDefinition) {
    expectValues<LensOrientationData>({{0, "HORIZONTAL", "Horizontal"}, {1, "VERTICAL", "Vertical"}});
    expectValues<MarginsPositionData>({{0, "INSIDE", "Inside"}, {1, "OUTSIDE", "Outside"}});
    expectValues<QuiltLayout>({{0, "TOP_DOWN", "Top Down"}, {1, "BOTTOM_UP", "Bottom Up"}});
    expectValues<TransitionType>({{0, "SMOOTH", "Smooth"}, {1, "PIECEWISE", "Piecewise"}});
    expectValues<ImageRenderingType>({{0, "SINGLE_IMAGE", "Single Image"},
                                      {1, "COLOR_ANAGLYPH", "Color Anaglyph"},
                                      {2, "GRAYSCALE_ANAGLYPH", "Grayscale Anaglyph"}});
    expectValues<VideoFormat>({{0, "MP4_H264", "MP4 + H.264"},
                               {1, "WEBM_VP8", "WebM + VP8"},
                               {2, "JPEG", "JPEG Sequence"},
                               {3, "PNG", "PNG Sequence"},
                               {4, "TIFF", "TIFF Sequence"}});
    expectValues<VideoResolution>({{0, "2160p", "3840 x 2160 - 4K UHD"},
                                   {1, "1440p", "2560 x 1440 - WQHD"},
                                   {2, "1080p", "1920 x 1080 - FHD"},
                                   {3, "720p", "1280 x 720 - HD"},
                                   {5, "360p", "640 x 360 - nHD"}});
    expectValues<LengthUnitData>({{0, "cm", "cm"}, {1, "inch", "in"}});
    EXPECT_EQ(VideoResolution::get(4), nullptr);
}

TEST(EnumLookupTest, ExtraColumns) {
    const QList<QString> extensions = {".mp4", ".webm", ".jpg", ".png", ".tif"};
    for (qsizetype i = 0; i < extensions.size(); ++i)
        EXPECT_EQ(VideoFormat::list()[i]->fileExtension(), extensions[i]);
    const QList<std::pair<int, int>> sizes = {
        {3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 720}, {640, 360}};
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(VideoResolution::list()[i]->getWidth(), sizes[i].first);
        EXPECT_EQ(VideoResolution::list()[i]->getHeight(), sizes[i].second);
    }
}

// Copies compare by identifier and carry every column, but are not registered.
TEST(EnumLookupTest, CopiesCompareByIdentifier) {
    const VideoFormat copy = VideoFormat::PNG_SEQUENCE;
    EXPECT_TRUE(copy == VideoFormat::PNG_SEQUENCE);
    EXPECT_FALSE(copy != VideoFormat::PNG_SEQUENCE);
    EXPECT_TRUE(copy != VideoFormat::TIFF_SEQUENCE);
    EXPECT_EQ(copy.fileExtension(), ".png");
    EXPECT_FALSE(VideoFormat::list().contains(&copy));
    VideoFormat assigned = VideoFormat::MP4;
    assigned = VideoFormat::WEBM;
    EXPECT_EQ(assigned.name(), "WEBM_VP8");
    EXPECT_EQ(assigned.label(), "WebM + VP8");
}

// Labels are fixed when the values are built, before any translator.
TEST(EnumLookupTest, LabelsIgnoreLaterTranslators) {
    class Translator final : public QTranslator {
    public:
        QString translate(const char*, const char* source, const char*, int) const override {
            return QString("[%1]").arg(source);
        }
        bool isEmpty() const override { return false; }
    } translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("QObject", "Vertical"), "[Vertical]");
    EXPECT_EQ(LensOrientationData::VERTICAL.label(), "Vertical");
    EXPECT_EQ(ImageRenderingType::COLOR_ANAGLYPH.label(), "Color Anaglyph");
    QCoreApplication::removeTranslator(&translator);
}
