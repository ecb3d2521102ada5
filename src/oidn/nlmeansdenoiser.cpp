#include "oidn/nlmeansdenoiser.h"

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>

namespace {
// A noise estimate below half a level means a clean image.
constexpr double minimumSigma = 0.5;
// Below this share of blocks with detail an image counts as clean.
constexpr double minimumDetailShare = 0.01;
// Details below a quarter level are rounding, not noise.
constexpr float detailThreshold = 0.25f;
// Median of |N(0, 1)|.
constexpr double medianAbsoluteNormal = 0.6745;
// Tall images are filtered in bands of at most this many rows, with progress
// and a chance to stop after each. Bands are few and large because OpenCV
// splits every call among its threads and each share costs a start-up.
constexpr int maximumBandRows = 1024;
// Each band also reads this many rows around it, so that its result equals
// that of one call over the whole image.
constexpr int bandMargin = NlMeansDenoiser::patchSize / 2 + NlMeansDenoiser::searchSize / 2;

cv::Mat toBytes(std::vector<float>& rgb, int width, int height) {
    cv::Mat bytes;
    cv::Mat(height, width, CV_32FC3, rgb.data()).convertTo(bytes, CV_8UC3, 255.0);
    return bytes;
}

// Runs the filter band by band; false when stopped.
bool denoiseBands(const cv::Mat& noisy, cv::Mat& result, float strength,
                  const NlMeansDenoiser::Progress& progress) {
    result.create(noisy.size(), noisy.type());
    const int height = noisy.rows;
    const int bands = (height + maximumBandRows - 1) / maximumBandRows;
    const int bandRows = (height + bands - 1) / bands;
    for (int first = 0; first < height; first += bandRows) {
        const int end = std::min(height, first + bandRows);
        const int top = std::max(0, first - bandMargin);
        const int bottom = std::min(height, end + bandMargin);
        cv::Mat band;
        cv::fastNlMeansDenoising(noisy.rowRange(top, bottom), band, std::vector<float>{strength},
                                 NlMeansDenoiser::patchSize, NlMeansDenoiser::searchSize, cv::NORM_L2);
        band.rowRange(first - top, end - top).copyTo(result.rowRange(first, end));
        if (!progress(static_cast<double>(end) / height))
            return false;
    }
    return true;
}
} // namespace

double NlMeansDenoiser::estimateNoise(const std::vector<float>& rgb, std::size_t width, std::size_t height) {
    std::vector<float> details;
    details.reserve((width / 2) * (height / 2) * 3);
    std::size_t blocks = 0;
    for (std::size_t y = 0; y + 1 < height; y += 2) {
        const float* upper = rgb.data() + y * width * 3;
        const float* lower = upper + width * 3;
        for (std::size_t x = 0; x + 1 < width; x += 2) {
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t i = x * 3 + c;
                const float detail =
                    std::abs(upper[i] - upper[i + 3] - lower[i] + lower[i + 3]) * 0.5f * 255.0f;
                if (detail >= detailThreshold)
                    details.push_back(detail);
            }
            ++blocks;
        }
    }
    if (details.empty() ||
        static_cast<double>(details.size()) < minimumDetailShare * static_cast<double>(blocks * 3))
        return 0.0;
    const auto middle = details.begin() + static_cast<std::ptrdiff_t>(details.size() / 2);
    std::nth_element(details.begin(), middle, details.end());
    return *middle / medianAbsoluteNormal;
}

bool NlMeansDenoiser::denoise(std::vector<float>& rgb, std::size_t width, std::size_t height,
                              const Progress& progress) {
    if (!progress(0.0))
        return false;
    const double sigma = estimateNoise(rgb, width, height);
    if (sigma < minimumSigma)
        return progress(1.0);

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const cv::Mat noisy = toBytes(rgb, w, h);
    cv::Mat denoised;
    const double strength = strengthPerSigma * std::min(sigma, maximumSigma);
    if (!denoiseBands(noisy, denoised, static_cast<float>(strength), progress))
        return false;

    // Keep what the bytes lost of the input: pixels the filter leaves alone
    // keep their exact value, and byte-valued inputs give byte-valued outputs.
    const unsigned char* before = noisy.ptr<unsigned char>();
    const unsigned char* after = denoised.ptr<unsigned char>();
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        if (after[i] == before[i])
            continue;
        const float residual = rgb[i] - static_cast<float>(before[i]) / 255.0f;
        rgb[i] = std::clamp(static_cast<float>(after[i]) / 255.0f + residual, 0.0f, 1.0f);
    }
    return true;
}
