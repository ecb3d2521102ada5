/*
 * Checks the denoiser on drawn pictures whose noise-free original is known, so that quality is a
 * measurable distance to that original. One helper draws the stripes, another spoils them with
 * seeded noise, and three measures compare images by overall error, by column means and by the
 * worst channel. The last tests follow the warnings and status signals that a denoising run gives
 * out.
 */
#include "render/imagedenoiser.h"

#include "common/statuscontroller.h"

#include <QImage>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {
// Vertical stripes one to three pixels wide in six strong colours.
QImage stripes(int width, int height) {
    constexpr std::array<QRgb, 6> colours{qRgb(220, 40, 40), qRgb(40, 60, 210), qRgb(240, 240, 240),
                                          qRgb(20, 20, 20),  qRgb(60, 200, 80), qRgb(200, 180, 40)};
    // One cycle of six stripes spans 12 pixels, so a picture 61 pixels wide holds five cycles and
    // one more column.
    constexpr std::array<int, 6> widths{1, 2, 3, 1, 3, 2};
    QImage image(width, height, QImage::Format_RGB888);
    for (int x = 0, stripe = 0; x < width; ++stripe)
        for (int k = 0; k < widths[stripe % 6] && x < width; ++k, ++x)
            for (int y = 0; y < height; ++y)
                image.setPixel(x, y, colours[stripe % 6]);
    return image;
}

// The fixed seed makes the noise repeatable within one build, so the error limits in the tests do
// not meet a new picture on each run.
QImage withNoise(const QImage& clean, double sigma, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    const auto channel = [&](int v) {
        // Clamped after rounding: 240 with noise of +20 gives 255, not 260. On the near-black and
        // near-white stripes the noise is therefore smaller than sigma.
        return std::clamp(static_cast<int>(std::lround(v + noise(random))), 0, 255);
    };
    QImage image = clean.copy();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            image.setPixel(x, y, qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p))));
        }
    return image;
}

// RMS difference of the colour channels in levels; both images the same size.
double rmse(const QImage& a, const QImage& b) {
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    return std::sqrt(sum / (3.0 * a.width() * a.height()));
}

// RMS difference of the column means: how much the stripes faded or moved.
double stripeError(const QImage& a, const QImage& b) {
    double sum = 0.0;
    for (int x = 0; x < a.width(); ++x) {
        // The differences keep their sign, so noise cancels down the column: a sigma of 10 over 37
        // rows leaves about 1.6 levels. A column that faded by 5 levels throughout still counts as
        // 5.
        std::array<double, 3> mean{};
        for (int y = 0; y < a.height(); ++y) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            mean[0] += qRed(p) - qRed(q);
            mean[1] += qGreen(p) - qGreen(q);
            mean[2] += qBlue(p) - qBlue(q);
        }
        for (const double m : mean)
            sum += (m / a.height()) * (m / a.height());
    }
    return std::sqrt(sum / (3.0 * a.width()));
}

// Finds a single bad pixel that an average would hide: one channel off by 30 in a 50 x 30 image is
// an RMS error of only 0.45.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Collects the warnings logged while it lives.
class WarningLog {
public:
    WarningLog() { previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(previous); }
    // Static because Qt's message handler is a plain function without an object. The list outlives
    // the log, so a test clears it before counting.
    static inline QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Messages of other types are dropped while the log lives; they are not passed on to the
        // previous handler.
        if (type == QtWarningMsg)
            warnings << message;
    }
    QtMessageHandler previous = nullptr;
};
} // namespace

// Whatever the format, the pixels are read as colours, not as raw bytes.
TEST(ImageDenoiserTest, DenoisesEveryInputFormatToRgb888OfTheSameSize) {
    // The odd width matters: 61 RGB888 pixels take 183 bytes, which QImage pads to 184 per row, so
    // treating the rows as tightly packed would skew the picture.
    const QImage clean = stripes(61, 37);
    const QImage noisy = withNoise(clean, 10.0, 1);
    const std::vector<QImage::Format> formats{
        QImage::Format_RGB888,   QImage::Format_BGR888, QImage::Format_RGB32,     QImage::Format_ARGB32,
        QImage::Format_RGBX8888, QImage::Format_RGBA64, QImage::Format_Grayscale8};
    const ImageDenoiser denoiser;
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        const QImage input = noisy.convertToFormat(format);
        // The clean picture takes the same way through the format, so what the format itself
        // loses, such as all colour in Grayscale8, does not count as a denoising error.
        const QImage reference = clean.convertToFormat(format).convertToFormat(QImage::Format_RGB888);
        const QImage noisyReference = input.convertToFormat(QImage::Format_RGB888);

        const QImage result = denoiser.denoise(input);
        ASSERT_EQ(result.format(), QImage::Format_RGB888);
        // Asserted, since the measures below read both images at the same coordinates.
        ASSERT_EQ(result.size(), input.size());
        // At least half of the noise must go, measured against the noise that this format kept.
        EXPECT_LT(rmse(result, reference), 0.5 * rmse(noisyReference, reference));
        // Blurring could lower the noise too, but it would fade the narrow stripes and show up in
        // the column means.
        EXPECT_LT(stripeError(result, reference), stripeError(noisyReference, reference) + 1.0);
    }
}

TEST(ImageDenoiserTest, CleanImagesStayAsTheyWere) {
    QImage gradient(50, 30, QImage::Format_RGB32);
    // The largest values are 49 * 5 = 245 and 29 * 8 = 232, so no channel overflows.
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 5, y * 8, 128));
    const ImageDenoiser denoiser;
    for (const QImage& clean : {stripes(48, 20), gradient, QImage(1, 1, QImage::Format_RGB888)}) {
        const QImage result = denoiser.denoise(clean);
        ASSERT_EQ(result.size(), clean.size());
        EXPECT_LE(largestDifference(result, clean), 1);
    }
}

TEST(ImageDenoiserTest, SetupErrorReturnsTheInputAndWarns) {
    WarningLog log;
    WarningLog::warnings.clear();
    // A null image is the input that makes the filter setup fail.
    const QImage result = ImageDenoiser().denoise(QImage());
    EXPECT_TRUE(result.isNull());
    ASSERT_EQ(WarningLog::warnings.size(), 1);
    EXPECT_TRUE(WarningLog::warnings.front().startsWith("OIDN filter setup error: "))
        << WarningLog::warnings.front().toStdString();
    // Text must follow the prefix, so the reason for the error is logged as well.
    EXPECT_GT(WarningLog::warnings.front().size(), QString("OIDN filter setup error: ").size());
}

TEST(ImageDenoiserTest, ProgressBecomesARunningPercentStatus) {
    struct Case {
        double progress;
        int percent;
    };
    ImageDenoiser denoiser;
    QSignalSpy spy(denoiser.getStatusController().get(), &StatusController::status);
    // 0.995 giving 100 rules out truncation and 0.334 giving 33 rules out rounding up; the last
    // two cases lie outside 0 to 1 and must be clamped.
    const std::vector<Case> cases{{0.0, 0},   {0.5, 50},  {0.334, 33}, {0.995, 100},
                                  {1.0, 100}, {1.5, 100}, {-0.1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // Called directly in place of the filter, with the denoiser as the user pointer; a true
        // result tells Open Image Denoise to go on.
        EXPECT_TRUE(ImageDenoiser::progressMonitor(&denoiser, c.progress));
        ASSERT_FALSE(spy.isEmpty());
        // Taking the status out of the spy lets the emptiness check notice a later call that sends
        // nothing.
        const Status status = spy.takeLast().at(0).value<Status>();
        EXPECT_EQ(status.getValue(), c.percent);
        EXPECT_EQ(status.getState(), Status::Running);
        EXPECT_EQ(status.getMessage(), "Denoising...");
        EXPECT_EQ(status.getDescription(), "Denoising");
        EXPECT_FALSE(status.isIndeterminate());
        EXPECT_TRUE(status.isInterruptible());
    }
}

TEST(ImageDenoiserTest, ReportsOnTheControllerItWasGiven) {
    ImageDenoiser denoiser;
    const std::shared_ptr<StatusController> own = denoiser.getStatusController();
    ASSERT_NE(own, nullptr);
    const auto job = std::make_shared<StatusController>();
    denoiser.setStatusController(job);
    EXPECT_EQ(denoiser.getStatusController(), job);
    // Null is ignored: the controller set before stays in use.
    denoiser.setStatusController(nullptr);
    EXPECT_EQ(denoiser.getStatusController(), job);

    QSignalSpy ownSpy(own.get(), &StatusController::status);
    QSignalSpy jobSpy(job.get(), &StatusController::status);
    denoiser.denoise(withNoise(stripes(40, 24), 10.0, 2));
    EXPECT_TRUE(ownSpy.isEmpty());
    // Two at least, because the run has to report both its start at 0 and its end at 100, without
    // going back in between.
    ASSERT_GE(jobSpy.size(), 2);
    std::vector<int> values;
    for (const QList<QVariant>& arguments : jobSpy)
        values.push_back(arguments.at(0).value<Status>().getValue());
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 100);
    EXPECT_TRUE(std::ranges::is_sorted(values));
}
