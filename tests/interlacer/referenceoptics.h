#pragma once

// An independent model of what a print must hold: the per-column view weights
// reduced to a periodic function of x, and the pixel accumulation with 16-bit
// storage, rounded to nearest, after every view. Written from the optics, not
// from the engine's classes, so that tests can compare the two.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace reference {

struct Optics {
    unsigned int canvasWidth = 0; // W
    double hres = 0.0;
    unsigned int windowX = 0;
    unsigned int windowWidth = 0;
    double cellSize = 0.0;              // C
    std::optional<double> lensSize;     // L
    unsigned int views = 0;             // N
    unsigned int sideViews = 0;         // s
    unsigned int subdivisions = 1;
    std::optional<double> cellOffset; // c0 set directly, as the pitch tests do
    std::function<double(double)> curve = [](double t) { return t; };
};

inline double frac(double y) { return y - std::floor(y); }

inline double tent(const Optics& o, unsigned int v, double phi) {
    const int n = int(o.views), s = int(o.sideViews);
    if (int(v) < s || int(v) >= n - s)
        return 0.0;
    if (int(v) == s && int(v) == n - s - 1)
        return 1.0; // the only active view is seen everywhere
    double left = 1.0 / n, right = 1.0 / n;
    if (int(v) == s)
        left = (2.0 * s + 1.0) / n;
    else if (int(v) == n - s - 1)
        right = (2.0 * s + 1.0) / n;
    const double phiV = (v + 0.5) / n - 0.5;
    const double d = frac(phi - phiV + 0.5) - 0.5;
    const auto half = [left, right](double e) {
        return e < 0.0 ? std::max(0.0, 1.0 - std::abs(e) / left) : std::max(0.0, 1.0 - e / right);
    };
    // A widened end half may reach into the next period.
    return std::max({half(d), half(d - 1.0), half(d + 1.0)});
}

// The curve's weights of one ray's views, made to add up to the raw total:
// a ray the curve gives to no view goes to the largest raw weight (the first
// of equal ones), and any other total is scaled to the raw one.
inline std::vector<double> rayShares(const std::vector<double>& raw,
                                     const std::function<double(double)>& curve) {
    std::vector<double> shaped(raw.size(), 0.0);
    double rawTotal = 0.0, shapedTotal = 0.0;
    for (std::size_t v = 0; v < raw.size(); ++v) {
        rawTotal += raw[v];
        shaped[v] = raw[v] > 0.0 ? std::max(0.0, curve(raw[v])) : 0.0;
        shapedTotal += shaped[v];
    }
    if (shapedTotal == 0.0) {
        if (rawTotal > 0.0)
            shaped[std::size_t(std::max_element(raw.begin(), raw.end()) - raw.begin())] = rawTotal;
        return shaped;
    }
    for (double& w : shaped)
        w = w / shapedTotal * rawTotal;
    return shaped;
}

// Views a column takes at most this much of are not read.
constexpr double SkippedWeight = 0.001;

// The shares of the views a column does not read go to the ones it reads, in
// proportion, so that the column keeps its total.
inline void keepColumnTotal(std::vector<std::vector<double>>& w, unsigned int col) {
    double total = 0.0, kept = 0.0;
    for (const auto& view : w) {
        total += view[col];
        kept += view[col] > SkippedWeight ? view[col] : 0.0;
    }
    if (kept <= 0.0)
        return;
    for (auto& view : w) {
        if (view[col] > SkippedWeight)
            view[col] *= total / kept;
    }
}

// weights[v][column of the window]
inline std::vector<std::vector<double>> weights(const Optics& o) {
    const double pw = 1.0 / o.hres;
    const double half = o.canvasWidth / (2.0 * o.hres);
    const double cx = (o.windowX + o.windowWidth / 2.0) / o.hres - half;
    const double distance = o.windowWidth / o.hres;
    const double c = o.cellSize;
    const double angle = o.lensSize ? 2.0 * std::atan(0.5 * c * *o.lensSize / ((c - *o.lensSize) * distance))
                                    : 2.0 * std::atan(0.5);
    const double base = 2.0 * distance * std::tan(angle / 2.0);
    const double c0 = o.cellOffset ? *o.cellOffset : -cx * c / base;
    std::vector<std::vector<double>> result(o.views, std::vector<double>(o.windowWidth, 0.0));
    for (unsigned int col = 0; col < o.windowWidth; ++col) {
        const double xl = (o.windowX + col) / o.hres - half;
        for (unsigned int j = 0; j < o.subdivisions; ++j) {
            const double xa = xl + j * pw / o.subdivisions, xb = xl + (j + 1) * pw / o.subdivisions;
            const double b = std::min(xb, (std::round((xa - c0) / c) + 0.5) * c + c0);
            struct Piece {
                double center, length;
            };
            std::vector<Piece> pieces;
            if (b > xa)
                pieces.push_back({(xa + b) / 2.0, b - xa});
            if (xb > b)
                pieces.push_back({(b + xb) / 2.0, xb - b});
            for (const Piece& piece : pieces) {
                const double phi = (c0 - piece.center) / c;
                std::vector<double> raw(o.views);
                for (unsigned int v = 0; v < o.views; ++v)
                    raw[v] = tent(o, v, phi);
                const std::vector<double> shares = rayShares(raw, o.curve);
                for (unsigned int v = 0; v < o.views; ++v)
                    result[v][col] += piece.length / pw * shares[v];
            }
        }
        keepColumnTotal(result, col);
    }
    return result;
}

inline std::uint16_t quantum(double value) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

// The 8-bit level nearest a quantum.
inline int level(std::uint16_t quantum) { return int(std::lround(quantum / 257.0)); }

// One view as 16-bit RGB: colour(x, y) of its own size.
struct View {
    unsigned int width;
    unsigned int height;
    std::function<std::array<std::uint16_t, 3>(unsigned int, unsigned int)> color;
};

// The window's pixels, rows x columns x 3 quanta.
inline std::vector<std::uint16_t> interlace(const std::vector<std::vector<double>>& w,
                                            const std::vector<View>& views, unsigned int width,
                                            unsigned int height) {
    std::vector<std::uint16_t> acc(std::size_t(width) * height * 3, 0);
    for (std::size_t v = 0; v < views.size(); ++v) {
        const View& view = views[v];
        const double sx = width > 1 ? double(view.width - 1) / (width - 1) : 0.0;
        const double sy = height > 1 ? double(view.height - 1) / (height - 1) : 0.0;
        for (unsigned int r = 0; r < height; ++r) {
            for (unsigned int c = 0; c < width; ++c) {
                if (!(w[v][c] > SkippedWeight))
                    continue;
                const auto source = view.color(unsigned(std::round(c * sx)), unsigned(std::round(r * sy)));
                std::uint16_t* target = &acc[(std::size_t(r) * width + c) * 3];
                for (int ch = 0; ch < 3; ++ch)
                    target[ch] = quantum(target[ch] / 65535.0 + w[v][c] * (source[ch] / 65535.0));
            }
        }
    }
    return acc;
}

} // namespace reference

namespace reference {

// The registration marks: 101 views of bars over white, interlaced over the
// whole width of a one-row canvas.
struct Bar {
    double r, g, b, width, position, speed;
};

inline std::vector<Bar> registrationBars(unsigned int width, double hres, double cellSize, double margin) {
    const double wi = width / hres, c = cellSize, e = c * c * hres;
    const long n = std::lround(wi / c) & ~1L;
    const double u = std::round((wi / 2 - margin) / c) * c;
    std::vector<Bar> bars;
    for (int g = 0; g < 100; ++g)
        bars.push_back({1, 0, 0, 0.8 * c, 0, 3.0 * g * e / 100});
    bars.push_back({0, 0, 0, c, 0, 0});
    bars.push_back({0, 0, 0, 2 / hres, -std::round(n / 4.0) * c, 0});
    bars.push_back({0, 0, 0, 2 / hres, std::round(n / 4.0) * c, 0});
    for (int g = 0; g < 100; ++g) {
        bars.push_back({1, 0, 0, 0.8 * c, u, 3.0 * g * e / 100});
        bars.push_back({1, 0, 0, 0.8 * c, -u, 3.0 * g * e / 100});
    }
    bars.push_back({0, 0, 0, c, u, 0});
    bars.push_back({0, 0, 0, c, -u, 0});
    return bars;
}

inline std::array<double, 3> registrationColor(const std::vector<Bar>& bars, unsigned int width, double hres,
                                               unsigned int view, unsigned int x) {
    const double wi = width / hres, px = 1 / hres;
    const double left = x * px - wi / 2, right = (x + 1) * px - wi / 2;
    std::array<double, 3> color{1, 1, 1};
    for (const Bar& bar : bars) {
        const double center = bar.speed * (view / 100.0 - 0.5) + bar.position;
        const double cover =
            std::max(0.0, std::min(center + bar.width / 2, right) - std::max(center - bar.width / 2, left)) /
            px;
        color = {color[0] * (1 - cover) + bar.r * cover, color[1] * (1 - cover) + bar.g * cover,
                 color[2] * (1 - cover) + bar.b * cover};
    }
    return color;
}

// The mark row as 16-bit quanta, three per pixel.
inline std::vector<std::uint16_t> registrationRow(unsigned int width, double hres, double cellSize,
                                                  double margin) {
    Optics optics;
    optics.canvasWidth = width;
    optics.hres = hres;
    optics.windowWidth = width;
    optics.cellSize = cellSize;
    optics.views = 101;
    const auto w = weights(optics);
    const auto bars = registrationBars(width, hres, cellSize, margin);
    std::vector<std::uint16_t> row(std::size_t(width) * 3, 0);
    for (unsigned int v = 0; v < 101; ++v) {
        for (unsigned int x = 0; x < width; ++x) {
            if (!(w[v][x] > SkippedWeight))
                continue;
            const auto color = registrationColor(bars, width, hres, v, x);
            for (int ch = 0; ch < 3; ++ch)
                row[3 * x + ch] = quantum(row[3 * x + ch] / 65535.0 + w[v][x] * color[ch]);
        }
    }
    return row;
}

} // namespace reference
