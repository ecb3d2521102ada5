#include "viewdecoder/colour/colourprofile.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include <lcms2.h>

namespace {

const ColourProfile::MatrixSpace Wide = {
    {0.3457, 0.3585}, {0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}, 1.8, "ProPhoto RGB"};

// The creation date and time in a profile's header, as the engine reads it.
std::tm madeOn(const QByteArray& icc) {
    std::tm when{};
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    EXPECT_NE(profile, nullptr);
    if (profile) {
        EXPECT_TRUE(cmsGetHeaderCreationDateTime(profile, &when));
        cmsCloseProfile(profile);
    }
    return when;
}

void waitForTheNextSecond() {
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// The engine dates what it makes by the clock; the program's own profiles
// are the same bytes whenever they are made, in any run, so that prints and
// the fuzzer's runs repeat.
TEST(MadeProfilesTest, AreTheSameBytesWhateverTheClockSays) {
    const QByteArray before = ColourProfile::made(Wide).icc();
    ASSERT_GT(before.size(), 128);
    waitForTheNextSecond();
    const QByteArray after = ColourProfile::made(Wide).icc();
    EXPECT_EQ(after, before);

    // sRGB is made once per process, whenever it is first asked for: its date is the same fixed one.
    std::tm srgb = madeOn(ColourProfile::srgb().icc());
    std::tm wide = madeOn(after);
    EXPECT_EQ(std::mktime(&srgb), std::mktime(&wide));
    EXPECT_FALSE(ColourProfile::made(Wide).isSrgb());
    EXPECT_EQ(ColourProfile::made(Wide).description(), "ProPhoto RGB");
}
