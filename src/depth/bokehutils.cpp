#include "depth/bokehutils.h"

#include "depth/bandrunner.h"
#include "depth/boxwindow.h"
#include "depth/columnwindow.h"
#include "depth/pixellanes.h"

#include "common/statusbuilder.h"
#include "common/threadutils.h"

#include <QColorSpace>
#include <QObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace {
constexpr int PYRAMID_LEVELS = 10;
constexpr int TOP_LEVEL = PYRAMID_LEVELS - 1;
constexpr int ROWS_PER_BAND = 8;
constexpr int COLUMNS_PER_STRIP = 256;
constexpr int TILES_PER_THREAD = 4;
constexpr int WINDOWS_PER_CHUNK = 8;

void report(StatusController& controller, const QString& message, const QString& description, int value) {
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(message)
                             ->setDescription(description)
                             ->setValue(std::uint8_t(value))
                             ->setIndeterminate(false)
                             ->setInterruptible(true)
                             ->build());
}

// Which two levels a depth byte blends and how far between them it lies; t only
// depends on the byte, so the 256 answers are worked out once.
struct LevelBlend {
    int lo = 0;
    int hi = 0;
    float frac = 0.0f;
};

std::array<LevelBlend, 256> levelBlends(float focusDepth, float radius) {
    std::array<LevelBlend, 256> blends;
    for (int depth = 0; depth < 256; ++depth) {
        float t = (1.0f - focusDepth) - float(depth) / 255.0f;
        t = t > 0.0f ? t : 0.0f;
        const float level = t * radius * float(TOP_LEVEL) / radius;
        LevelBlend& blend = blends[std::size_t(depth)];
        blend.lo = level >= float(TOP_LEVEL) ? TOP_LEVEL : std::max(0, int(level));
        blend.hi = std::min(blend.lo + 1, TOP_LEVEL);
        // At the top level both ends are the same pixel; a zero weight keeps an
        // overflowing level from turning the pixel into noise.
        blend.frac = blend.lo == blend.hi ? 0.0f : level - float(blend.lo);
        // A zero weight gives the lower level's pixel exactly: the upper level
        // need not exist.
        if (blend.frac == 0.0f)
            blend.hi = blend.lo;
    }
    return blends;
}

// The channels of lo moved the fraction frac towards those of hi, truncated
// and clamped to 0..255.
std::uint32_t mix(std::uint32_t lo, std::uint32_t hi, float frac) {
    using PixelLanes::Floats;
    using PixelLanes::Lanes;
    const Lanes low = PixelLanes::unpack(lo);
    const Lanes high = PixelLanes::unpack(hi);
    const Floats mixed =
        __builtin_convertvector(high - low, Floats) * frac + __builtin_convertvector(low, Floats);
    return PixelLanes::pack(__builtin_convertvector(mixed, Lanes));
}

// Where each level's pixels come from. Level i is the image box-blurred with the
// radius int(i x maxRadius / 9); below a radius of one it is the image itself,
// and levels of one whole radius share one blur. Only the levels some byte of
// the depth map blends are made.
struct LevelPlan {
    std::array<int, PYRAMID_LEVELS> blurOf{}; // index into windows, -1 for the image itself
    std::vector<BoxWindow> windows;
};

LevelPlan planLevels(float maxRadius, const std::array<LevelBlend, 256>& blends,
                     const std::array<bool, 256>& depthsPresent) {
    std::array<bool, PYRAMID_LEVELS> needed{};
    for (std::size_t depth = 0; depth < 256; ++depth)
        if (depthsPresent[depth]) {
            needed[std::size_t(blends[depth].lo)] = true;
            needed[std::size_t(blends[depth].hi)] = true;
        }

    LevelPlan plan;
    plan.blurOf.fill(-1);
    for (int i = 0; i < PYRAMID_LEVELS; ++i) {
        const float radius = float(i) * maxRadius / float(PYRAMID_LEVELS - 1);
        const int wholeRadius = int(radius);
        if (!needed[std::size_t(i)] || radius == 0.0f || wholeRadius < 1)
            continue;
        auto same =
            std::find_if(plan.windows.begin(), plan.windows.end(),
                         [wholeRadius](const BoxWindow& window) { return window.radius() == wholeRadius; });
        if (same == plan.windows.end())
            same = plan.windows.insert(plan.windows.end(), BoxWindow(wholeRadius));
        plan.blurOf[std::size_t(i)] = int(same - plan.windows.begin());
    }
    return plan;
}

std::array<bool, 256> depthsPresent(const QImage& depth) {
    std::array<bool, 256> present{};
    for (int y = 0; y < depth.height(); ++y) {
        const uchar* row = depth.constScanLine(y);
        for (int x = 0; x < depth.width(); ++x)
            present[row[x]] = true;
    }
    return present;
}

// The pixels a pass starts from when they are not yet the result's: the
// caller's RGB32 or ARGB32 image, read in place. RGB32 gets an opaque alpha on
// the way, as a conversion to ARGB32 gives it.
struct SourcePixels {
    const std::uint8_t* bits = nullptr;
    std::ptrdiff_t bytesPerLine = 0;
    std::uint32_t alpha = 0;

    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(bits + y * bytesPerLine);
    }
};

// Rows of 32-bit pixels, taken once on the calling thread so that the bands
// touch raw memory only.
struct Pixels {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t bytesPerLine = 0;

    explicit Pixels(QImage& image)
        : bits(image.bits())
        , bytesPerLine(image.bytesPerLine()) {}
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine); }
};

struct PassMarks {
    int base;
    int start;
    int range;
};

PassMarks passMarks(int pass, int passes) {
    const std::int64_t base = (100 * (std::int64_t(pass) + 1) - 100) / passes;
    const std::int64_t end = 100 * (std::int64_t(pass) + 1) / passes;
    const std::int64_t start = base + (end - base) / 10;
    return {int(base), int(start), int(end - start)};
}

// "Applying blur" at the values a blend row by row gives: before row y the value
// start + y x range / height, each time it reaches the next step of 5. The
// tiles end in any order, so a value is given once the tiles done make up the
// share of the image that its rows do.
class BlendSteps {
public:
    BlendSteps(const PassMarks& marks, int height)
        : m_height(height) {
        int threshold = marks.start + 5;
        for (int y = 0; y < height; ++y) {
            const int value = int(marks.start + std::int64_t(y) * marks.range / height);
            if (value >= threshold) {
                m_steps.push_back({y, value});
                threshold += 5;
            }
        }
    }

    // False once the job is interrupted.
    bool reach(StatusController& controller, int tilesDone, int tiles) {
        while (m_next < m_steps.size() &&
               std::int64_t(m_steps[m_next].row) * tiles <= std::int64_t(tilesDone) * m_height) {
            if (controller.isInterrupted())
                return false;
            report(controller, QObject::tr("Blurring"), QObject::tr("Applying blur"), m_steps[m_next].value);
            ++m_next;
        }
        return !controller.isInterrupted();
    }

private:
    struct Step {
        int row;
        int value;
    };
    int m_height;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

// One pass: the row halves of the level blurs in bands of rows, then tile by
// tile their column halves and the blend, written over the image in place (the
// blend of a pixel reads only that pixel of each level). Both run in bands on
// the global pool; the calling thread reports the progress.
class BlurPass {
public:
    // A source, when given, is copied into the image row by row as it is read.
    BlurPass(StatusController& controller, QImage& image, const QImage& depth, const LevelPlan& plan,
             const std::array<LevelBlend, 256>& blends, std::vector<QImage>& rowBlurs,
             const std::optional<SourcePixels>& source)
        : m_controller(controller)
        , m_source(source)
        , m_image(image)
        , m_width(image.width())
        , m_height(image.height())
        , m_depth(depth)
        , m_plan(plan)
        , m_blends(blends) {
        for (QImage& blur : rowBlurs)
            m_rowBlurs.emplace_back(blur);
    }

    bool blurRows() {
        return BandRunner::run(m_height, ROWS_PER_BAND, [this](int begin, int end) {
            if (m_controller.isInterrupted())
                return false;
            for (int y = begin; y < end; ++y) {
                std::uint32_t* pixels = m_image.row(y);
                if (m_source) {
                    const std::uint32_t* in = m_source->row(y);
                    for (int x = 0; x < m_width; ++x)
                        pixels[x] = in[x] | m_source->alpha;
                }
                for (std::size_t s = 0; s < m_plan.windows.size(); ++s)
                    m_plan.windows[s].blurRow(pixels, m_rowBlurs[s].row(y), m_width);
            }
            return true;
        });
    }

    bool blend(BlendSteps& steps) {
        const Tiles tiles = tileLayout();
        return BandRunner::run(
            tiles.count(), 1,
            [this, &tiles](int tile, int) {
                if (m_controller.isInterrupted())
                    return false;
                const int strip = tile % tiles.strips;
                const int firstColumn = strip * tiles.columns;
                const int firstRow = tile / tiles.strips * tiles.rows;
                blendTile(firstColumn, std::min(tiles.columns, m_width - firstColumn), firstRow,
                          std::min(tiles.rows, m_height - firstRow));
                return true;
            },
            [this, &steps, &tiles](int done) { return steps.reach(m_controller, done, tiles.count()); });
    }

private:
    // The blend runs over tiles of whole strips of columns and chunks of rows.
    struct Tiles {
        int columns;
        int rows;
        int strips;
        int chunks;
        int count() const { return strips * chunks; }
    };

    // Strips wide enough for their rows to stream from memory; as many chunks
    // as give every thread several tiles, each a good many windows tall, as a
    // tile's column sums start afresh over a whole window.
    Tiles tileLayout() const {
        Tiles tiles{};
        tiles.columns = std::min(m_width, COLUMNS_PER_STRIP);
        tiles.strips = (m_width + tiles.columns - 1) / tiles.columns;
        const int wantedTiles = TILES_PER_THREAD * BandRunner::threadCount();
        const int wantedChunks = (wantedTiles + tiles.strips - 1) / tiles.strips;
        int widestWindow = 1;
        for (const BoxWindow& window : m_plan.windows)
            widestWindow = int(std::max<std::uint64_t>(std::uint64_t(widestWindow), window.size()));
        const std::int64_t rows = std::max<std::int64_t>((m_height + wantedChunks - 1) / wantedChunks,
                                                         std::int64_t(WINDOWS_PER_CHUNK) * widestWindow);
        tiles.rows = int(std::min<std::int64_t>(rows, m_height));
        tiles.chunks = (m_height + tiles.rows - 1) / tiles.rows;
        return tiles;
    }

    // The blurs that some depth byte of the tile blends, by index into the plan's windows.
    std::vector<bool> blursOfTile(int first, int count, int firstRow, int rowCount) const {
        std::array<bool, 256> present{};
        for (int y = firstRow; y < firstRow + rowCount; ++y) {
            const uchar* depth = m_depth.constScanLine(y) + first;
            for (int x = 0; x < count; ++x)
                present[depth[x]] = true;
        }
        std::vector<bool> needed(m_plan.windows.size(), false);
        for (std::size_t depth = 0; depth < present.size(); ++depth) {
            if (!present[depth])
                continue;
            for (const int level : {m_blends[depth].lo, m_blends[depth].hi})
                if (const int blur = m_plan.blurOf[std::size_t(level)]; blur >= 0)
                    needed[std::size_t(blur)] = true;
        }
        return needed;
    }

    // Only the blurs the tile blends are brought down its columns: a smooth depth
    // map spans few levels in a tile.
    void blendTile(int first, int count, int firstRow, int rowCount) {
        const std::vector<bool> needed = blursOfTile(first, count, firstRow, rowCount);
        std::vector<ColumnWindow> columns;
        std::vector<int> columnsOfBlur(needed.size(), -1);
        for (std::size_t s = 0; s < needed.size(); ++s) {
            if (!needed[s])
                continue;
            columnsOfBlur[s] = int(columns.size());
            columns.emplace_back(m_plan.windows[s], m_rowBlurs[s].bits, m_rowBlurs[s].bytesPerLine, m_height,
                                 first, count, firstRow);
        }
        // Every level the tile blends is the image itself: the blend keeps its pixels.
        if (columns.empty())
            return;
        std::vector<std::uint32_t> blurred(columns.size() * std::size_t(count));

        for (int y = firstRow; y < firstRow + rowCount; ++y) {
            std::uint32_t* pixels = m_image.row(y) + first;
            for (std::size_t c = 0; c < columns.size(); ++c)
                columns[c].nextRow(blurred.data() + c * std::size_t(count));
            // Levels the tile does not blend stay null; no depth byte leads there.
            std::array<const std::uint32_t*, PYRAMID_LEVELS> levels{};
            for (std::size_t level = 0; level < levels.size(); ++level) {
                const int blur = m_plan.blurOf[level];
                if (blur < 0)
                    levels[level] = pixels;
                else if (const int column = columnsOfBlur[std::size_t(blur)]; column >= 0)
                    levels[level] = blurred.data() + std::size_t(column) * std::size_t(count);
            }
            const uchar* depth = m_depth.constScanLine(y) + first;
            for (int x = 0; x < count; ++x) {
                const LevelBlend& blend = m_blends[depth[x]];
                pixels[x] =
                    mix(levels[std::size_t(blend.lo)][x], levels[std::size_t(blend.hi)][x], blend.frac);
            }
        }
    }

    StatusController& m_controller;
    std::optional<SourcePixels> m_source;
    Pixels m_image;
    int m_width;
    int m_height;
    const QImage& m_depth;
    const LevelPlan& m_plan;
    const std::array<LevelBlend, 256>& m_blends;
    std::vector<Pixels> m_rowBlurs;
};
} // namespace

QImage BokehUtils::blur(const std::shared_ptr<StatusController>& statusController, const QImage& image,
                        const QImage& depthMap, const Settings& settings) {
    // Without a channel the blur still runs; nobody hears it or stops it.
    const std::shared_ptr<StatusController> controller =
        statusController ? statusController : std::make_shared<StatusController>();
    report(*controller, QObject::tr("Depth-of-Field Blur"), QObject::tr("Initializing"), 0);
    if (controller->isInterrupted() || image.isNull() || depthMap.isNull())
        return {};

    const int longerSide = std::max(image.width(), image.height());
    float radius = settings.blurAmount * settings.maxBlurRatio * float(longerSide);
    radius /= std::sqrt(float(settings.passes));
    if (radius <= 0.0f)
        return image.copy();
    if (settings.passes >= 1) {
        if (std::isnan(radius))
            return image.copy();
        // A window wider than the image only repeats its edges; the cap keeps a
        // wild blur amount from overflowing the radius.
        radius = std::min(radius, float(longerSide));
    }

    // The result, blurred in place pass after pass. RGB32 and ARGB32 pixels are
    // copied in by the first pass as it reads them; other formats are converted
    // once. Qt gives null images when memory runs out; a large photo must fail
    // the blur, not crash in a band.
    const bool opaqueOrStraight =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const bool readInPlace = opaqueOrStraight && settings.passes >= 1;
    QImage current = readInPlace ? QImage(image.size(), QImage::Format_ARGB32)
                                 : image.convertToFormat(QImage::Format_ARGB32);
    // A new image has no colour space: the result keeps the view's.
    current.setColorSpace(image.colorSpace());
    QImage depth = depthMap.convertToFormat(QImage::Format_Grayscale8);
    if (!depth.isNull() && depth.size() != current.size())
        depth = depth.scaled(current.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // bits() makes the pixels the result's own, copying those shared with the input.
    if (current.isNull() || depth.isNull() || current.bits() == nullptr)
        return {};
    std::optional<SourcePixels> source;
    if (readInPlace)
        source = SourcePixels{image.constBits(), image.bytesPerLine(),
                              image.format() == QImage::Format_RGB32 ? 0xff000000u : 0u};

    const std::array<LevelBlend, 256> blends = levelBlends(settings.focusDepth, radius);
    const LevelPlan plan = planLevels(radius, blends, depthsPresent(depth));
    // The row halves of the level blurs; the same images serve every pass.
    std::vector<QImage> rowBlurs;
    for (std::size_t s = 0; s < plan.windows.size(); ++s) {
        rowBlurs.emplace_back(current.size(), QImage::Format_ARGB32);
        if (rowBlurs.back().isNull())
            return {};
    }

    for (int pass = 0; pass < settings.passes; ++pass) {
        const PassMarks marks = passMarks(pass, settings.passes);
        report(*controller, QObject::tr("Blurring"), QObject::tr("Creating blur pyramid"), marks.base);
        BlurPass blurPass(*controller, current, depth, plan, blends, rowBlurs,
                          pass == 0 ? source : std::nullopt);
        if (!blurPass.blurRows() || controller->isInterrupted())
            return {};
        BlendSteps steps(marks, current.height());
        if (!blurPass.blend(steps) || controller->isInterrupted())
            return {};
    }

    report(*controller, QObject::tr("Depth-of-Field Blur"), QObject::tr("Completed"), 100);
    if (image.format() == QImage::Format_ARGB32)
        return current;
    // Every alpha of an opaque image stays 255, so its pixels are already right.
    if (image.format() == QImage::Format_RGB32 && current.reinterpretAsFormat(QImage::Format_RGB32))
        return current;
    return current.convertToFormat(image.format());
}

QFuture<std::expected<QImage, QString>>
BokehUtils::blurAsync(const std::shared_ptr<StatusController>& controller, QImage image, QImage depthMap,
                      const Settings& settings) {
    return ThreadUtils::run(
        controller,
        [image = std::move(image), depthMap = std::move(depthMap),
         settings](std::shared_ptr<StatusController> runController) -> std::expected<QImage, QString> {
            QImage blurred;
            try {
                blurred = blur(runController, image, depthMap, settings);
            } catch (const std::bad_alloc&) {
                return std::unexpected(QString("Blur failed: not enough memory"));
            }
            if (!blurred.isNull())
                return blurred;
            return std::unexpected(
                QString(runController && runController->isInterrupted() ? "Cancelled" : "Blur failed"));
        });
}
