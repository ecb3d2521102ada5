// Compares denoising candidates on fine colour stripes with Gaussian noise and
// times the denoiser on a full-HD frame. Prints figures; asserts nothing.
//
// Figures, all in 8-bit levels: rmse against the clean image; stripe error =
// RMS error of the column means (how much the stripes faded or moved, with the
// noise averaged out); residual = RMS spread around the column means (noise
// left over).

#include "oidn/nlmeansdenoiser.h"

#include <OpenImageDenoise/oidn.hpp>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
// The inner loop advances x and the outer one only the stripe, so the widths 1, 2, 3, 1, 3, 2
// repeat every 12 columns and the last stripe is cut at the image edge: 240 columns hold 20 whole
// rounds, 200 hold 16 and 8 columns more. All rows are alike, which measure() relies on.
cv::Mat stripes(int width, int height) {
    const std::array<cv::Vec3b, 6> colours{cv::Vec3b{220, 40, 40}, {40, 60, 210}, {240, 240, 240},
                                           {20, 20, 20},           {60, 200, 80}, {200, 180, 40}};
    const std::array<int, 6> widths{1, 2, 3, 1, 3, 2};
    cv::Mat image(height, width, CV_8UC3);
    for (int x = 0, stripe = 0; x < width; ++stripe)
        for (int k = 0; k < widths[stripe % 6] && x < width; ++k, ++x)
            image.col(x).setTo(colours[stripe % 6]);
    return image;
}

// Each channel of a pixel gets its own draw, and the fixed seed repeats the same grain on every
// run. sigma must be above zero, as std::normal_distribution requires.
cv::Mat withNoise(const cv::Mat& clean, double sigma, unsigned seed, bool rightHalfOnly) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    cv::Mat image = clean.clone();
    for (int y = 0; y < image.rows; ++y)
        for (int x = rightHalfOnly ? image.cols / 2 : 0; x < image.cols; ++x)
            for (int c = 0; c < 3; ++c) {
                uchar& v = image.at<cv::Vec3b>(y, x)[c];
                // Saturation clips at 0 and 255, so strong noise on the darkest and lightest
                // stripes also shifts their mean: at sigma 40 a channel of 20 is cut from half a
                // sigma downwards.
                v = cv::saturate_cast<uchar>(v + noise(random));
            }
    return image;
}

// Reflections of a bright world seen in few samples: a share of the pixels is
// lifted half-way to white in linear light, the rest stays clean.
cv::Mat withSpeckles(const cv::Mat& clean, double share, unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution speckle(share);
    const auto toLinear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto toSrgb = [](double v) {
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    };
    cv::Mat image = clean.clone();
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            // One draw decides for the whole pixel, so its three channels are lifted together.
            if (!speckle(random))
                continue;
            for (int c = 0; c < 3; ++c) {
                uchar& v = image.at<cv::Vec3b>(y, x)[c];
                // Mixing in linear light lifts dark stripes far more than light ones: a channel of
                // 20 becomes 188, while 240 becomes only 248.
                v = cv::saturate_cast<uchar>(255.0 * toSrgb(0.5 * toLinear(v / 255.0) + 0.5));
            }
        }
    return image;
}

struct Figures {
    double rmse = 0.0;
    double stripeError = 0.0;
    double residual = 0.0;
};

// Because the rows of clean are all alike, the squared error splits exactly: rmse² = stripeError²
// + residual². A stripe error of 3 and a residual of 4 give an rmse of 5. A clean image that
// varies down its columns would break this.
Figures measure(const cv::Mat& clean, const cv::Mat& result) {
    cv::Mat a;
    cv::Mat b;
    // Doubles keep the negative differences that 8-bit subtraction would clip to zero.
    clean.convertTo(a, CV_64FC3);
    result.convertTo(b, CV_64FC3);
    cv::Mat columnsA;
    cv::Mat columnsB;
    // Dimension 0 collapses the rows, leaving a single row of column means.
    cv::reduce(a, columnsA, 0, cv::REDUCE_AVG);
    cv::reduce(b, columnsB, 0, cv::REDUCE_AVG);
    const auto rms = [](const cv::Mat& difference) {
        const cv::Scalar m = cv::mean(difference.mul(difference));
        return std::sqrt((m[0] + m[1] + m[2]) / 3.0);
    };
    // The single row of means is repeated to full height because matrix subtraction needs equal
    // sizes.
    return {rms(a - b), rms(columnsA - columnsB), rms(b - cv::repeat(columnsB, b.rows, 1))};
}

// Scales 0..255 to 0..1. Copying total() * 3 floats in one go needs rows without gaps, which the
// matrix freshly allocated by convertTo has.
std::vector<float> toFloats(const cv::Mat& image) {
    cv::Mat floats;
    image.convertTo(floats, CV_32FC3, 1.0 / 255.0);
    return std::vector<float>(floats.ptr<float>(), floats.ptr<float>() + image.total() * 3);
}

// Builds and releases a device and a filter on each call, so timings of this function include that
// set-up as well as the conversions to and from floats.
cv::Mat throughTheLibrary(const cv::Mat& image) {
    std::vector<float> pixels = toFloats(image);
    OIDNDevice device = oidnNewDevice(OIDN_DEVICE_TYPE_CPU);
    oidnCommitDevice(device);
    OIDNFilter filter = oidnNewFilter(device, "RT");
    // Input and output share one buffer, so the filter works in place. The library keeps only the
    // pointer: pixels must neither be resized nor destroyed before the filter has run. The zeros
    // mean no offset and tightly packed pixels and rows.
    for (const char* name : {"color", "output"})
        oidnSetSharedFilterImage(filter, name, pixels.data(), OIDN_FORMAT_FLOAT3, image.cols, image.rows, 0,
                                 0, 0);
    // The floats still carry the sRGB curve of the 8-bit image; without this flag they would be
    // taken as linear.
    oidnSetFilterBool(filter, "srgb", true);
    oidnCommitFilter(filter);
    oidnExecuteFilter(filter);
    const char* message = nullptr;
    // An error is only printed; the function still returns whatever the buffer holds. The message
    // is read before the device that owns it is released.
    if (oidnGetDeviceError(device, &message) != OIDN_ERROR_NONE)
        std::printf("denoiser error: %s\n", message);
    oidnReleaseFilter(filter);
    oidnReleaseDevice(device);
    cv::Mat result;
    // The temporary matrix merely wraps pixels; convertTo allocates the result, which therefore
    // outlives the buffer.
    cv::Mat(image.rows, image.cols, CV_32FC3, pixels.data()).convertTo(result, CV_8UC3, 255.0);
    return result;
}

// The callers use the estimate as 8-bit levels, although the floats passed in run from 0 to 1.
double sigmaOf(const cv::Mat& image) {
    return NlMeansDenoiser::estimateNoise(toFloats(image), image.cols, image.rows);
}

double milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Candidate {
    std::string name;
    // sigma is the estimate from the noisy image, not the true value; candidates without a
    // strength setting ignore it.
    std::function<cv::Mat(const cv::Mat&, double sigma)> run;
};

std::vector<Candidate> candidates() {
    std::vector<Candidate> list{
        {"input as is", [](const cv::Mat& m, double) { return m.clone(); }},
        {"gaussian blur 1px",
         [](const cv::Mat& m, double) {
             cv::Mat r;
             cv::GaussianBlur(m, r, cv::Size(0, 0), 1.0);
             return r;
         }},
        {"nlm Lab 5/11 h=1.0s",
         [](const cv::Mat& m, double s) {
             cv::Mat r;
             cv::fastNlMeansDenoisingColored(m, r, float(s), float(s), 5, 11);
             return r;
         }},
        {"nlm Lab 7/21 h=1.0s",
         [](const cv::Mat& m, double s) {
             cv::Mat r;
             cv::fastNlMeansDenoisingColored(m, r, float(s), float(s), 7, 21);
             return r;
         }},
    };
    for (const auto& [patch, search] : std::vector<std::pair<int, int>>{{3, 7}, {5, 11}, {7, 21}})
        for (const double k : {1.0, 1.5, 2.0})
            list.push_back({"nlm RGB " + std::to_string(patch) + "/" + std::to_string(search) +
                                " h=" + std::to_string(k).substr(0, 3) + "s",
                            [patch, search, k](const cv::Mat& m, double s) {
                                cv::Mat r;
                                // The one-element vector applies a single strength to all
                                // channels. With an estimate of 10 and k = 1.5, h is 15.
                                cv::fastNlMeansDenoising(m, r, std::vector<float>{float(k * s)}, patch,
                                                         search, cv::NORM_L2);
                                return r;
                            }});
    list.push_back(
        {"the library (RT filter)", [](const cv::Mat& m, double) { return throughTheLibrary(m); }});
    return list;
}
} // namespace

int main() {
    const cv::Mat clean = stripes(240, 160);
    struct Scene {
        const char* name;
        double sigma;
        bool halfOnly;
        // Above zero, this selects speckles and leaves sigma and halfOnly unused.
        double speckleShare = 0.0;
    };
    for (const Scene& scene :
         {Scene{"noise 4", 4, false}, Scene{"noise 10", 10, false}, Scene{"noise 20", 20, false},
          Scene{"noise 40", 40, false}, Scene{"noise 10, right half only", 10, true},
          Scene{"speckles on 5 %", 0, false, 0.05}, Scene{"speckles on 20 %", 0, false, 0.2}}) {
        const cv::Mat noisy = scene.speckleShare > 0.0 ? withSpeckles(clean, scene.speckleShare, 17)
                                                       : withNoise(clean, scene.sigma, 17, scene.halfOnly);
        // Estimated once outside the timer, so the filters given this value do not pay for it in
        // their ms column.
        const double estimate = sigmaOf(noisy);
        std::printf("\n== stripes 240x160, %s (estimated sigma %.2f)\n", scene.name, estimate);
        std::printf("%-26s %8s %8s %8s %9s\n", "candidate", "rmse", "stripes", "residual", "ms");
        for (const Candidate& candidate : candidates()) {
            cv::Mat result;
            const double ms = milliseconds([&] { result = candidate.run(noisy, estimate); });
            const Figures f = measure(clean, result);
            std::printf("%-26s %8.2f %8.2f %8.2f %9.1f\n", candidate.name.c_str(), f.rmse, f.stripeError,
                        f.residual, ms);
        }
    }

    // Without noise, any rmse above zero is damage done by the filter itself.
    const cv::Mat cleanResult = throughTheLibrary(clean);
    std::printf("\nclean stripes through the library: rmse %.3f\n", measure(clean, cleanResult).rmse);

    // Band-wise filtering (tall images) must equal one call over the whole image.
    const cv::Mat tall = withNoise(stripes(200, 2100), 10, 5, false);
    cv::Mat whole;
    // The strength comes from the whole image, so a result filtered with any other strength would
    // show up as a difference too, not just seams.
    const double h = NlMeansDenoiser::strengthPerSigma * sigmaOf(tall);
    cv::fastNlMeansDenoising(tall, whole, std::vector<float>{float(h)}, NlMeansDenoiser::patchSize,
                             NlMeansDenoiser::searchSize, cv::NORM_L2);
    cv::Mat difference;
    cv::absdiff(whole, throughTheLibrary(tall), difference);
    double largest = 0.0;
    // minMaxLoc takes one channel only, so the three are laid side by side first.
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    std::printf("band seams: largest difference from a whole-image filter %.0f levels\n", largest);

    const cv::Mat frame = withNoise(stripes(1920, 1080), 10, 3, false);
    // Two runs keep one-time start-up costs in the first figure, apart from the second.
    for (int i = 0; i < 2; ++i)
        std::printf("1920x1080 through the library: %.0f ms (OpenCV threads %d)\n",
                    milliseconds([&] { throughTheLibrary(frame); }), cv::getNumThreads());
    return 0;
}
