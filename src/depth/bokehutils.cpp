#include "depth/bokehutils.h"

#include "depth/stackblur.h"

#include "common/statusbuilder.h"
#include "common/threadutils.h"

#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {
constexpr int PYRAMID_LEVELS = 10;
constexpr int TOP_LEVEL = PYRAMID_LEVELS - 1;

struct BlurPyramid {
    std::vector<QImage> levels;
    std::vector<float> radii;
};

void report(StatusController& controller, const QString& message, const QString& description, int value) {
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(message)
                             ->setDescription(description)
                             ->setValue(std::uint8_t(value))
                             ->setIndeterminate(false)
                             ->setInterruptible(true)
                             ->build());
}

int pyramidThreadCount() {
    return std::max(1, int(std::lround(0.75 * QThread::idealThreadCount())));
}

// The levels are independent box blurs of the same image, so they are built at
// once on a pool of their own (the caller already occupies a global-pool thread).
BlurPyramid createBlurPyramid(const QImage& image, float maxRadius, int levelCount) {
    BlurPyramid pyramid;
    for (int i = 0; i < levelCount; ++i)
        pyramid.radii.push_back(float(i) * maxRadius / float(levelCount - 1));

    QThreadPool pool;
    pool.setMaxThreadCount(pyramidThreadCount());
    pyramid.levels = QtConcurrent::blockingMapped<std::vector<QImage>>(
        &pool, pyramid.radii, [&image](float radius) -> QImage {
            const int wholeRadius = int(radius);
            // Radii below one blur nothing; the level shares the image's pixels.
            if (radius == 0.0f || wholeRadius < 1)
                return image;
            return StackBlur::blur(image, wholeRadius, 1);
        });
    return pyramid;
}

// Which two levels a depth byte blends and how far between them it lies; t only
// depends on the byte, so the 256 answers are worked out once per pass.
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
    }
    return blends;
}

std::uint32_t mix(std::uint32_t lo, std::uint32_t hi, float frac) {
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int low = int((lo >> shift) & 0xff);
        const int high = int((hi >> shift) & 0xff);
        const int channel = std::clamp(int(float(high - low) * frac + float(low)), 0, 255);
        result |= std::uint32_t(channel) << shift;
    }
    return result;
}

// One output row: two pyramid reads and four interpolations per pixel.
void blendRow(const BlurPyramid& pyramid, const std::array<LevelBlend, 256>& blends, const uchar* depth,
              int y, std::uint32_t* out, int width) {
    std::array<const std::uint32_t*, PYRAMID_LEVELS> rows;
    for (int level = 0; level < PYRAMID_LEVELS; ++level)
        rows[std::size_t(level)] =
            reinterpret_cast<const std::uint32_t*>(pyramid.levels[std::size_t(level)].constScanLine(y));
    for (int x = 0; x < width; ++x) {
        const LevelBlend& blend = blends[depth[x]];
        out[x] = mix(rows[std::size_t(blend.lo)][x], rows[std::size_t(blend.hi)][x], blend.frac);
    }
}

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

    // Qt gives null images when memory runs out; a large photo must fail the
    // blur, not crash in the row loop.
    const QImage working = image.convertToFormat(QImage::Format_ARGB32);
    QImage depth = depthMap.convertToFormat(QImage::Format_Grayscale8);
    if (!depth.isNull() && depth.size() != working.size())
        depth = depth.scaled(working.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (working.isNull() || depth.isNull())
        return {};
    QImage current = working;

    for (int pass = 0; pass < settings.passes; ++pass) {
        const PassMarks marks = passMarks(pass, settings.passes);
        report(*controller, QObject::tr("Blurring"), QObject::tr("Creating blur pyramid"), marks.base);
        BlurPyramid pyramid = createBlurPyramid(current, radius, PYRAMID_LEVELS);
        if (controller->isInterrupted())
            return {};
        const bool levelMissing = std::any_of(pyramid.levels.begin(), pyramid.levels.end(),
                                              [](const QImage& level) { return level.isNull(); });

        QImage out = current.convertToFormat(QImage::Format_ARGB32);
        const QImage depthRows = depth.convertToFormat(QImage::Format_Grayscale8);
        if (levelMissing || out.isNull() || depthRows.isNull())
            return {};
        const int width = out.width();
        const int height = out.height();
        const std::array<LevelBlend, 256> blends = levelBlends(settings.focusDepth, radius);

        int threshold = marks.start + 5;
        int accumulator = 0;
        for (int y = 0; y < height; ++y) {
            const int value = marks.start + accumulator / height;
            if (value >= threshold) {
                report(*controller, QObject::tr("Blurring"), QObject::tr("Applying blur"), value);
                threshold += 5;
            }
            if (controller->isInterrupted())
                return {};
            blendRow(pyramid, blends, depthRows.constScanLine(y), y,
                     reinterpret_cast<std::uint32_t*>(out.scanLine(y)), width);
            accumulator += marks.range;
        }

        current = out;
        if (current.isNull() || controller->isInterrupted())
            return {};
    }

    report(*controller, QObject::tr("Depth-of-Field Blur"), QObject::tr("Completed"), 100);
    return current.format() == image.format() ? current : current.convertToFormat(image.format());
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
