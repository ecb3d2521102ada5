#pragma once

#include "testframes.h"
#include "yuvtestvideo.h"

#include "video/videoreader.h"

#include <gtest/gtest.h>

#include <QString>

// A two-frame video of the test chart: decoded as its tags say and read by the
// program's reader, each frame is within a few levels of the chart at every patch.
inline void expectChartReadBothWays(const QString& file) {
    const QList<QImage> decoded = YuvTestVideo::decodeAsTagged(file);
    ASSERT_EQ(decoded.size(), 2);
    const auto read = VideoReader::readVideoFile(file, nullptr);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(TestFrames::largestPatchDifference(decoded[i]), 6) << "frame " << i;
        EXPECT_LE(TestFrames::largestPatchDifference((*read)[static_cast<std::size_t>(i)]), 6)
            << "frame " << i;
    }
}
