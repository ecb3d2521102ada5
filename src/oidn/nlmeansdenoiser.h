#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Edge-preserving non-local-means denoising of display-encoded RGB (0 to 1),
// joint over the three channels so that colour edges and one-pixel stripes
// stay where they are. The strength follows a robust estimate of the noise,
// so a clean image passes unchanged. Runs on the calling thread, with
// OpenCV's own worker threads inside each band.
class NlMeansDenoiser final {
public:
    // 7 × 7 patches compared within a 21 × 21 window, strength h = 1.5 σ: the
    // least noise left with the stripes unchanged, measured by bench/oidn on
    // striped images (about 0.9 s for a full-HD frame on 15 threads).
    static constexpr int patchSize = 7;
    static constexpr int searchSize = 21;
    static constexpr double strengthPerSigma = 1.5;
    // The estimate the strength follows is capped at 25 levels. Sparse bright
    // specks (reflections in a render of few samples) give estimates of 40 to
    // 100; the filter would then weigh every patch alike and blur the stripes
    // away. Above the cap bench/oidn found Gaussian noise no better served.
    static constexpr double maximumSigma = 25.0;

    // Told the fraction done (0 first, 1 last); returning false stops the work.
    using Progress = std::function<bool(double)>;

    // Denoises packed rgb (width × height × 3) in place. Returns false when
    // progress asked to stop; rgb is then unchanged.
    static bool denoise(std::vector<float>& rgb, std::size_t width, std::size_t height,
                        const Progress& progress);

    // Standard deviation of the noise in 8-bit levels, from the median of the
    // diagonal Haar details over 2 × 2 blocks (stripes along either axis add
    // nothing to them). Blocks without any detail are skipped, so flat noise-free
    // regions do not hide noise elsewhere; 0 when almost no block has detail.
    static double estimateNoise(const std::vector<float>& rgb, std::size_t width, std::size_t height);
};
