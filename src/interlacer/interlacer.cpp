/*
 * Works out how much of each view every pixel column of a window shows, then either sums the views
 * into pixels or hands back plans for summing them later. Both paths compute the shares of all
 * views first, then take the views in order, moving one view's shares at a time into the shared
 * weight matrix that the planning step reads. The writing path adds each view to strips in memory
 * and copies these into the canvas after the last view. The setters have to be called before
 * either path starts.
 */
#include "interlacer/interlacer.h"

#include "common/math/windowutils.h"
#include "common/statusbuilder.h"
#include "viewdecoder/budgetreservation.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace {
// Nearest index for a scaled position, kept inside 0 .. count - 1.
unsigned int clampedIndex(double position, unsigned int count) {
    const double rounded = std::round(position);
    // Written as a negation so that NaN gives 0, as negative positions do. The count must be at
    // least 1, because count - 1 is unsigned.
    if (!(rounded > 0.0))
        return 0;
    return static_cast<unsigned int>(std::min(rounded, double(count - 1)));
}

// Views decoded side by side at most: each holds a decoded image and its
// plain buffer while it waits, and decoding faster than the strips consume
// only costs memory.
constexpr unsigned int MaxViewsAhead = 6;

// A column that takes no more of a view than this does not read the view.
constexpr double SkippedWeight = 0.001;

// Source step per window step; a window one pixel wide or high reads the first source pixel.
double stretchFactor(unsigned int sourceSize, unsigned int windowSize) {
    // Steps are counted between the first and last pixels, so both ends of source and window meet:
    // 101 source pixels over 401 window pixels give 100 / 400 = 0.25, and window pixel 400 reads
    // source pixel 100.
    return windowSize > 1 ? double(sourceSize - 1) / double(windowSize - 1) : 0.0;
}
} // namespace

Interlacer::Interlacer(Data&& data)
    : m_controller(std::make_shared<StatusController>())
    , m_data(std::move(data))
    , m_subdivision(std::make_unique<PixelSubdivisionMatrix>(1, 1))
    , m_curve(std::make_unique<TransitionCurve>(TransitionCurve::PIECEWISE_LINEAR, 1.0))
    , m_maxThreadCount(QThread::idealThreadCount()) {}

Interlacer::~Interlacer() = default;

// Must not be null: the matrix is used unchecked, and so are the curve and the status controller.
void Interlacer::setPixelSubdivisionMatrix(std::unique_ptr<PixelSubdivisionMatrix> matrix) {
    m_subdivision = std::move(matrix);
}

void Interlacer::setTransitionCurve(std::unique_ptr<TransitionCurve> curve) { m_curve = std::move(curve); }

void Interlacer::setMaxThreadCount(int count) { m_maxThreadCount = std::max(1, count); }

void Interlacer::setStatusController(std::shared_ptr<StatusController> controller) {
    m_controller = std::move(controller);
}

// For 3000 rows and 8 threads q is 375 and the strips get 512 rows; for 20000 rows q is 2500,
// which rounds up to 4096 and is capped at 1024. With fewer than two rows per thread a strip is a
// single row.
unsigned int Interlacer::stripHeight(unsigned int windowHeight, int threads) {
    const unsigned int q = windowHeight / unsigned(std::max(1, threads));
    if (q <= 1)
        return 1;
    return std::min(std::bit_ceil(q), 1024u);
}

void Interlacer::report(const QString& description, const QString& message, int value) {
    m_controller->setStatus(StatusBuilder::builder()
                                ->setValue(static_cast<std::uint8_t>(value))
                                ->setDescription(description)
                                ->setMessage(message)
                                ->setInterruptible(true)
                                ->setState(Status::Running)
                                ->build());
}

// Adds to the weight the column already has instead of replacing it. The shares of all views are
// computed although one is used, since the curve and the column total depend on the whole set.
void Interlacer::populateWeights(unsigned int column, std::uint16_t view, const Rectangle& pixel) {
    std::vector<double> rayShares(m_data.views->getNumberOfImages());
    std::vector<double> shares(rayShares.size());
    columnShares(pixel, *m_subdivision, rayShares, shares);
    if (view < shares.size())
        m_data.weights->setWeight(column, m_data.weights->getWeight(column) + shares[view]);
}

void Interlacer::columnShares(const Rectangle& pixel, const PixelSubdivisionMatrix& subdivision,
                              std::span<double> rayShares, std::span<double> shares) const {
    std::fill(shares.begin(), shares.end(), 0.0);
    const double pixelArea = pixel.getArea();
    // The matrix keeps the sub-pixels of the pixel it was last given, so this must come before
    // getSubPixelDimensions.
    subdivision.subdividePixel(pixel);
    for (std::uint8_t s = 0; s < subdivision.getSize(); ++s) {
        for (const PixelPartition& piece : m_data.lightField->split(subdivision.getSubPixelDimensions(s))) {
            const glm::dvec2 center = piece.getCenter();
            const Ray ray = m_data.lightField->ray(center.x, center.y);
            for (std::size_t v = 0; v < rayShares.size(); ++v)
                rayShares[v] = m_data.cameras->imageWeight(static_cast<std::uint16_t>(v), ray);
            m_curve->shape(rayShares);
            // Pieces count by their area: one that covers a quarter of the pixel and gives a view
            // a ray share of 0.8 adds 0.2 to that view.
            const double fraction = piece.getArea() / pixelArea;
            for (std::size_t v = 0; v < rayShares.size(); ++v) {
                const double share = fraction * rayShares[v];
                // NaN fails this test too, so it cannot spread into the column's sum.
                if (share > 0.0)
                    shares[v] += share;
            }
        }
    }
    keepColumnTotal(shares);
}

// With shares 0.0005, 0.3 and 0.6995 the total is 1.0 and the kept part 0.9995, so the last two
// grow to about 0.30015 and 0.69985. The first stays as it is; planView leaves it out by the same
// threshold.
void Interlacer::keepColumnTotal(std::span<double> shares) {
    double total = 0.0, kept = 0.0;
    std::size_t strongest = 0;
    for (std::size_t v = 0; v < shares.size(); ++v) {
        total += shares[v];
        if (shares[v] > SkippedWeight)
            kept += shares[v];
        if (shares[v] > shares[strongest])
            strongest = v;
    }
    // Exact comparison works here: when nothing above zero was skipped, both sums added the same
    // terms in the same order. An empty span also leaves here, before strongest is used as an
    // index.
    if (kept == total)
        return;
    if (!(kept > 0.0)) {
        shares[strongest] = total;
        return;
    }
    for (double& share : shares) {
        if (share > SkippedWeight)
            share = share / kept * total;
    }
}

bool Interlacer::computeWeights(std::uint16_t views, QThreadPool& pool) {
    const Window<unsigned int>& window = m_data.window;
    try {
        m_viewWeights.assign(views, std::vector<double>(window.getWidth(), 0.0));
    } catch (const std::bad_alloc&) {
        m_viewWeights.clear();
        m_errorString = tr("Not enough memory to interlace %1 x %2 pixels")
                            .arg(window.getWidth())
                            .arg(window.getHeight());
        return false;
    }
    // Columns are independent: each run of them takes every view of every
    // ray at once, with scratch of its own.
    const unsigned int runs = std::min(window.getWidth(), unsigned(std::max(1, m_maxThreadCount)) * 4);
    // Four runs per thread even out runs that take longer. The bounds are computed in 64 bits and
    // leave no gaps: 10 columns in 4 runs start at 0, 2, 5 and 7. A window of zero width has no
    // runs, so nothing is divided by zero.
    for (unsigned int r = 0; r < runs; ++r) {
        const unsigned int first = unsigned(std::uint64_t(window.getWidth()) * r / runs);
        const unsigned int end = unsigned(std::uint64_t(window.getWidth()) * (r + 1) / runs);
        pool.start([this, views, first, end, &window] {
            // Each task needs its own copy, because subdividing a pixel changes what the matrix
            // holds.
            const PixelSubdivisionMatrix subdivision = *m_subdivision;
            std::vector<double> rayShares(views), shares(views);
            for (unsigned int c = first; c < end; ++c) {
                columnShares(m_data.canvas.getPixelDimensions(window.getX() + c, 0), subdivision, rayShares,
                             shares);
                // No lock is needed: the vectors were sized beforehand and a task writes only the
                // columns of its own run.
                for (std::uint16_t v = 0; v < views; ++v)
                    m_viewWeights[v][c] = shares[v];
            }
        });
    }
    // The tasks refer to this object and the window, and takeWeights reads their results, so all
    // must be done before returning.
    pool.waitForDone();
    return true;
}

void Interlacer::takeWeights(std::uint16_t view) {
    const std::vector<double>& weights = m_viewWeights[view];
    for (unsigned int c = 0; c < weights.size(); ++c)
        m_data.weights->setWeight(c, weights[c]);
    // Swapping with an empty vector gives the memory back at once, so the weights shrink as the
    // views go by. A view can therefore be taken only once per computeWeights.
    std::vector<double>().swap(m_viewWeights[view]);
}

bool Interlacer::interlace() {
    m_errorString.clear();
    const Window<unsigned int>& window = m_data.window;
    if (!m_data.weights || m_data.weights->size() < window.getWidth())
        m_data.weights = std::make_unique<ImageWeightMatrix>(window.getWidth());
    // The canvas is not touched again until all views are summed, which is why a job stopped on
    // the way leaves the window black.
    m_data.canvas.setColor(window, Color{0.0, 0.0, 0.0});

    QThreadPool pool;
    pool.setMaxThreadCount(m_maxThreadCount);
    const unsigned int d = stripHeight(window.getHeight(), m_maxThreadCount);
    // Rounded up so that a remainder gets a strip: 3000 rows at 512 make 6 strips, the last cut to
    // 440 rows by the intersection below.
    const unsigned int stripCount = window.getHeight() == 0 ? 0 : (window.getHeight() + d - 1) / d;

    // The strips hold the whole window at 16 bits per channel until the end.
    const BudgetReservation stripMemory(std::uint64_t(window.getWidth()) * window.getHeight() * 3 *
                                        sizeof(std::uint16_t));
    if (!stripMemory.isGranted()) {
        m_errorString = tr("Not enough memory to interlace %1 x %2 pixels")
                            .arg(window.getWidth())
                            .arg(window.getHeight());
        return false;
    }
    std::vector<Tile> tiles;
    try {
        tiles.reserve(stripCount);
        for (unsigned int t = 0; t < stripCount; ++t) {
            const Window<unsigned int> strip = WindowUtils::intersect(
                window, Window<unsigned int>(window.getX(), window.getY() + t * d, window.getWidth(), d));
            // The buffer starts at zero, which the running sums of the runnables rely on.
            tiles.push_back(
                Tile{t * d, strip.getHeight(), window.getWidth(),
                     std::vector<std::uint16_t>(std::size_t(window.getWidth()) * strip.getHeight() * 3)});
        }
    } catch (const std::bad_alloc&) {
        m_errorString = tr("Not enough memory to interlace %1 x %2 pixels")
                            .arg(window.getWidth())
                            .arg(window.getHeight());
        return false;
    }

    const std::uint16_t n = m_data.views->getNumberOfImages();
    // With 8 threads and 20 views this is 4; half the threads are left out of the count, but at
    // least one view is read ahead if there is any.
    const unsigned int ahead =
        std::min({MaxViewsAhead, unsigned(std::max(1, m_maxThreadCount / 2)), unsigned(n)});
    ViewReader reader(*m_data.views, ahead);
    if (!computeWeights(n, pool))
        return false;
    m_readingSeconds = 0.0;
    // Declared after the reader, so it runs on every way out while the reader still exists.
    const auto noteReading = qScopeGuard([this, &reader] { m_readingSeconds = reader.waitSeconds(); });
    for (unsigned int i = 1; i <= n; ++i) {
        if (interrupted())
            return false;
        report(tr("Interlacing"), tr("Processing image %1 of %2").arg(i).arg(n), int((i - 1) * 100 / n));
        if (!addView(static_cast<std::uint16_t>(i - 1), reader, tiles, pool))
            return false;
    }

    // Interruption is not checked from here on, so the window ends up complete rather than partly
    // written.
    for (unsigned int t = 1; t <= stripCount; ++t) {
        report(tr("Tiling"), tr("Processing tile %1 of %2").arg(t).arg(stripCount),
               int(t * 100 / stripCount));
        Tile& tile = tiles[t - 1];
        m_data.canvas.writePixels(
            Window<unsigned int>(window.getX(), window.getY() + tile.firstRow, tile.width, tile.rows),
            tile.rgb.data(), std::size_t(tile.width) * 3);
        // Frees each strip as soon as it is in the canvas.
        std::vector<std::uint16_t>().swap(tile.rgb);
    }
    return true;
}

// Sets the final status itself and leaves the error string empty, which is how a caller tells an
// interruption from a failure.
bool Interlacer::interrupted() {
    if (!m_controller->isInterrupted())
        return false;
    m_controller->setStatus(StatusBuilder::builder()
                                ->setMessage(tr("Interrupted"))
                                ->setInterruptible(true)
                                ->setState(Status::Interrupted)
                                ->build());
    return true;
}

// The result is read off the error string, so the string must have been cleared when the job
// began. The number shown is view + 1, counting from one.
bool Interlacer::viewError(std::uint16_t view, const QString& error, bool outOfMemory) {
    // A print missing one of its views is wrong, so an unreadable view stops the job.
    m_outOfMemory = outOfMemory;
    if (outOfMemory && error.isEmpty())
        m_errorString = tr("Not enough memory to read view %1").arg(view + 1);
    else if (!error.isEmpty())
        m_errorString = tr("Cannot read view %1: %2").arg(m_data.views->getImageName(view), error);
    return !m_errorString.isEmpty();
}

bool Interlacer::planView(std::uint16_t view, unsigned int width, unsigned int height, ViewPlan& plan) {
    const Window<unsigned int>& window = m_data.window;
    try {
        const double sx = stretchFactor(width, window.getWidth());
        const double sy = stretchFactor(height, window.getHeight());
        for (unsigned int c = 0; c < window.getWidth(); ++c) {
            const double weight = m_data.weights->getWeight(c);
            // The same limit as in keepColumnTotal; the two must agree, or columns would lose part
            // of their total.
            if (weight > SkippedWeight)
                plan.columns.push_back({c, clampedIndex(c * sx, width), weight});
        }
        // The row map stays empty in this case, so users of a plan must look at its columns first.
        if (plan.columns.empty())
            return true;
        plan.rowOfWindowRow.resize(window.getHeight());
        for (unsigned int r = 0; r < window.getHeight(); ++r)
            plan.rowOfWindowRow[r] = clampedIndex(r * sy, height);
    } catch (const std::bad_alloc&) {
        m_errorString = tr("Not enough memory to read view %1").arg(view + 1);
        return false;
    }
    return true;
}

bool Interlacer::addView(std::uint16_t view, ViewReader& reader, std::vector<Tile>& tiles,
                         QThreadPool& pool) {
    takeWeights(view);
    // The weights are already in the matrix at this point; planView reads them from there, not
    // from its arguments.
    std::unique_ptr<ViewReader::View> source = reader.take(view);
    if (viewError(view, source->error, source->outOfMemory))
        return false;
    ViewPlan plan;
    if (!planView(view, source->width, source->height, plan))
        return false;
    if (plan.columns.empty())
        return true;

    const SourcePixels pixels{source->rgb.data(), source->width, &plan.rowOfWindowRow};
    for (Tile& tile : tiles)
        pool.start(new InterlaceRunnable(plan.columns, pixels, tile));
    // The runnables hold references to the plan, the pixels and the decoded view, all local here.
    // The next view must also find these sums finished, as each addition rounds the stored value.
    pool.waitForDone();
    return true;
}

// Leaves the canvas alone and needs no strips. When it returns false the plans are only partly
// filled and must be dropped.
bool Interlacer::plan(HeldViews& views, std::vector<ViewPlan>& plans) {
    m_errorString.clear();
    m_outOfMemory = false;
    const Window<unsigned int>& window = m_data.window;
    if (!m_data.weights || m_data.weights->size() < window.getWidth())
        m_data.weights = std::make_unique<ImageWeightMatrix>(window.getWidth());
    QThreadPool pool;
    pool.setMaxThreadCount(m_maxThreadCount);
    const std::uint16_t n = std::min(m_data.views->getNumberOfImages(), views.count());
    plans.assign(n, ViewPlan{});
    // The held views serve several plans and their waiting time adds up, so only the growth during
    // this call is recorded.
    const double waited = views.waitSeconds();
    const auto noteReading =
        qScopeGuard([this, &views, waited] { m_readingSeconds = views.waitSeconds() - waited; });
    for (unsigned int i = 1; i <= n; ++i) {
        if (interrupted())
            return false;
        report(tr("Interlacing"), tr("Processing image %1 of %2").arg(i).arg(n), int((i - 1) * 100 / n));
        const auto index = static_cast<std::uint16_t>(i - 1);
        // Done within the first turn, so that the interruption check and the first progress
        // message come before this long step.
        if (i == 1 && !computeWeights(n, pool))
            return false;
        takeWeights(index);
        const HeldViews::View& view = views.view(index);
        if (viewError(index, view.error, view.outOfMemory))
            return false;
        if (!planView(index, view.width, view.height, plans[i - 1]))
            return false;
    }
    return true;
}
