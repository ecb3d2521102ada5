#include "tessaloom/actions/simulationvideofiles.h"

#include "video/imagevideoencoder.h"
#include "video/mp4videoencoder.h"
#include "video/webmvideoencoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SimulationVideoFilesTest, ChosenNamesKeepTheirUnderscoresAndCase) {
    const struct {
        const VideoFormat* format;
        const char* chosen;
        const char* path;
    } cases[] = {
        {&VideoFormat::JPEG_SEQUENCE, "/f/Video_[###].jpg", "/f/Video.jpg"},
        {&VideoFormat::PNG_SEQUENCE, "/f/shot_007.png", "/f/shot.png"},
        {&VideoFormat::PNG_SEQUENCE, "/f/take_2_final.png", "/f/take_2_final.png"},
        {&VideoFormat::WEBM, "/f/my_clip.webm", "/f/my_clip.webm"},
        {&VideoFormat::WEBM, "/f/take_2.webm", "/f/take_2.webm"},
        {&VideoFormat::WEBM, "/f/clip_[##].webm", "/f/clip.webm"},
        {&VideoFormat::MP4, "/f/CLIP.MP4", "/f/CLIP.MP4"},
        {&VideoFormat::MP4, "/f/clip.mov.mp4", "/f/clip.mov.mp4"},
        {&VideoFormat::TIFF_SEQUENCE, "/f/scan.TIF", "/f/scan.TIF"},
        {&VideoFormat::PNG_SEQUENCE, "/my_videos/set_2/a_12.png", "/my_videos/set_2/a.png"},
        {&VideoFormat::PNG_SEQUENCE, "/f/_007.png", "/f/_007.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(SimulationVideoFiles::outputPath(c.chosen, *c.format), c.path);
    }
}

TEST(SimulationVideoFilesTest, DialogTextsAndFramesFollowTheFormat) {
    EXPECT_EQ(SimulationVideoFiles::filter(VideoFormat::MP4), "MP4 (*.mp4)");
    EXPECT_EQ(SimulationVideoFiles::filter(VideoFormat::WEBM), "WebM (*.webm)");
    EXPECT_EQ(SimulationVideoFiles::filter(VideoFormat::JPEG_SEQUENCE), "JPEG (*.jpg)");
    EXPECT_EQ(SimulationVideoFiles::filter(VideoFormat::PNG_SEQUENCE), "PNG (*.png)");
    EXPECT_EQ(SimulationVideoFiles::filter(VideoFormat::TIFF_SEQUENCE), "TIFF (*.tif)");
    EXPECT_EQ(SimulationVideoFiles::defaultFileName(VideoFormat::MP4), "");
    EXPECT_EQ(SimulationVideoFiles::defaultFileName(VideoFormat::TIFF_SEQUENCE), "Video_[###]");
    EXPECT_EQ(SimulationVideoFiles::framePath("/f/CLIP.PNG", 7), "/f/CLIP_007.PNG");
    EXPECT_EQ(SimulationVideoFiles::framePath("/f/clip.png", 1234), "/f/clip_1234.png");
    EXPECT_TRUE(SimulationVideoFiles::isVideoFile("/f/a.MP4"));
    EXPECT_TRUE(SimulationVideoFiles::isVideoFile("/f/a.webm"));
    EXPECT_FALSE(SimulationVideoFiles::isVideoFile("/f/a.png"));
}

TEST(SimulationVideoFilesTest, ExistingFilesAreTheVideoOrTheFramesItWouldReplace) {
    QTemporaryDir folder;
    for (const char* name : {"v.webm", "s_002.png", "s_005.png"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(SimulationVideoFiles::existingFiles(folder.filePath("v.webm"), VideoFormat::WEBM, 3),
              QStringList{folder.filePath("v.webm")});
    EXPECT_EQ(SimulationVideoFiles::existingFiles(folder.filePath("s.png"), VideoFormat::PNG_SEQUENCE, 4),
              QStringList{folder.filePath("s_002.png")});
    EXPECT_TRUE(SimulationVideoFiles::existingFiles(folder.filePath("s.png"), VideoFormat::MP4, 4).isEmpty());
}

TEST(SimulationVideoFilesTest, EncoderFollowsTheFormat) {
    QTemporaryDir folder;
    const auto encoder = [&](const VideoFormat& format) {
        return SimulationVideoFiles::createEncoder(format, folder.filePath("v"), 64, 48, true,
                                                   folder.filePath("encoder"));
    };
    EXPECT_NE(dynamic_cast<Mp4VideoEncoder*>(encoder(VideoFormat::MP4).get()), nullptr);
    EXPECT_NE(dynamic_cast<WebmVideoEncoder*>(encoder(VideoFormat::WEBM).get()), nullptr);
    for (const VideoFormat* format :
         {&VideoFormat::JPEG_SEQUENCE, &VideoFormat::PNG_SEQUENCE, &VideoFormat::TIFF_SEQUENCE})
        EXPECT_NE(dynamic_cast<ImageVideoEncoder*>(encoder(*format).get()), nullptr);
}
