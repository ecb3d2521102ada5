/*
 * Runs a whole print job, from checking the input to saving the image. It lays the page out as a
 * grid of copies, has a new interlacer handle each copy, puts the registration marks over the
 * margins and writes the file. The first attempt keeps all views in memory and only plans the
 * copies, making rows while saving; if the views do not fit, everything is redone on a full canvas
 * in memory. Both attempts share the copy loop and the final stage and differ in the callbacks
 * they pass. Two status controllers carry progress, and either can interrupt the job.
 */
#include "interlacer/interlacerworker.h"

#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/heldviews.h"
#include "interlacer/interlacedcanvas.h"
#include "interlacer/printspace.h"
#include "interlacer/registrationinterlacerbuilder.h"
#include "interlacer/workerjob.h"

#include "common/statusbuilder.h"
#include "viewdecoder/regularfile.h"
#include "viewdecoder/viewdecoder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <vector>

namespace {
// Nearest whole pixel count; nothing below zero, and a count too large for
// the type stays the largest one rather than wrapping.
unsigned int rounded(double value) {
    // NaN fails the comparison and gives 0 as well.
    return value > 0.0 ? static_cast<unsigned int>(std::min(std::round(value), 4294967295.0)) : 0;
}

// The registration marks repeat every lens of the sheet at 101 phases.
constexpr std::uint16_t RegistrationViews = 101;
} // namespace

InterlacerWorker::InterlacerWorker(const InterlacerWorkerPayload& payload)
    : m_payload(payload)
    , m_primary(std::make_shared<StatusController>())
    , m_secondary(std::make_shared<StatusController>()) {
    const double hres = payload.horizontalResolution(), vres = payload.verticalResolution();
    // Only the lengths change places, not the resolutions: m_width is counted at the horizontal
    // resolution and m_height at the vertical one in both orientations. The code below works on
    // this turned page and needs no further case for the margins.
    if (isHorizontal()) {
        // The page is handled turned by a quarter.
        m_width = WorkerJob::pixels(payload.totalHeight(), hres);
        m_height = WorkerJob::pixels(payload.totalWidth(), vres);
        m_marginWidth = payload.requestedMarginHeight();
        m_marginHeight = payload.requestedMarginWidth();
    } else {
        m_width = WorkerJob::pixels(payload.totalWidth(), hres);
        m_height = WorkerJob::pixels(payload.totalHeight(), vres);
        m_marginWidth = payload.requestedMarginWidth();
        m_marginHeight = payload.requestedMarginHeight();
    }
}

// The primary controller follows the sequence of copies, the secondary the steps inside one. Both
// are used unchecked, so neither may be null, and they should be set before start.
void InterlacerWorker::setPrimaryStatusController(std::shared_ptr<StatusController> controller) {
    m_primary = std::move(controller);
}

void InterlacerWorker::setSecondaryStatusController(std::shared_ptr<StatusController> controller) {
    m_secondary = std::move(controller);
}

// Zero or less means the ideal count of the machine, see threadCount.
void InterlacerWorker::setMaxThreadCount(int count) { m_threads = count; }

bool InterlacerWorker::isInterrupted() const {
    return m_primary->isInterrupted() || m_secondary->isInterrupted();
}

// Lays the page out at the height of the picture rather than of the page, since the stretch comes
// when saving. A size of zero or less falls back to the page height.
InterlacerWorker::PageGeometry InterlacerWorker::pageGeometry(int pictureSize) const {
    PageGeometry geometry;
    geometry.width = m_width;
    geometry.height = m_height;
    geometry.pictureHeight = pictureSize > 0 ? unsigned(pictureSize) : m_height;
    const unsigned int w = geometry.width, p = geometry.pictureHeight;
    if (m_marginWidth > 0.0 || m_marginHeight > 0.0) {
        const unsigned int mw = rounded(m_marginWidth * m_payload.horizontalResolution());
        // If either margin would leave no room between its two bands, neither is set. The tests
        // are made in double, so doubling a large count cannot wrap.
        if (2.0 * mw < w) {
            // The vertical margin shrinks with the picture so that the later stretch restores it:
            // for a page 800 high, a picture 400 high, and a margin of 0.5 at 100 PPI, the scale
            // is 0.5 and mh is 25 rows, which become 50 on the page.
            const double scale = m_height > 0 ? double(p) / m_height : 0.0;
            const unsigned int mh = rounded(scale * m_marginHeight * m_payload.verticalResolution());
            if (2.0 * mh < p) {
                geometry.marginWidth = mw;
                geometry.marginHeight = mh;
            }
        }
    }
    const double innerWidth = double(w) - 2.0 * geometry.marginWidth;
    const double innerHeight = double(p) - 2.0 * geometry.marginHeight;
    const unsigned int rows = m_payload.rows(), cols = m_payload.cols();
    // Each start is rounded from its exact position, so rounding errors do not add up along the
    // page: 1000 pixels in 3 columns start at 0, 333 and 667. The copies are listed row by row,
    // which is the order in which they are drawn.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned int c = 0; c < cols; ++c) {
            geometry.copies.append(
                Window<unsigned int>(rounded(c * innerWidth / cols + geometry.marginWidth),
                                     rounded(r * innerHeight / rows + geometry.marginHeight),
                                     rounded(innerWidth / cols), rounded(innerHeight / rows)));
        }
    }
    return geometry;
}

// Splits pixels more finely when there are more views than pixels under a lens. At 1000 PPI with a
// cell size of 0.0125, 12.5 pixels round up to 13, and 60 views give 60 / 13, rounded down to 4.
// The clamp keeps at least one part and fits the result into 8 bits.
std::uint8_t InterlacerWorker::subdivisions() const {
    if (!m_payload.autoBlendEnabled())
        return 1;
    const double perLens = std::ceil(m_payload.horizontalResolution() * m_payload.cellSize());
    const double maxImagesPerLens = perLens >= 1.0 ? perLens : 1.0;
    const double count = std::floor(m_payload.inputFiles().size() / maxImagesPerLens);
    return static_cast<std::uint8_t>(std::clamp(count, 1.0, 255.0));
}

// With horizontal lenses the views are turned by a quarter as they are read, so the stored width
// becomes the height. The -1 makes pageGeometry use the page height.
int InterlacerWorker::pictureSize(const std::optional<ViewDecoder::Header>& first) const {
    // The upright picture's, as the views are read.
    if (!first)
        return -1;
    return isHorizontal() ? first->size.width() : first->size.height();
}

void InterlacerWorker::reportSecondary(const QString& message, Status::State state, int value) {
    WorkerJob::report(*m_secondary, message, state, value);
}

// Only reports: the caller has to return by itself, and start still emits finished after the
// error.
void InterlacerWorker::fail(const QString& reason) {
    WorkerJob::reportFailure(*m_secondary, "InterlacerWorker", reason);
    emit error(reason);
}

void InterlacerWorker::start() {
    m_timings = Timings{};
    QElapsedTimer clock;
    clock.start();
    // Nothing derived from std::exception leaves this function, so finished is emitted after
    // failures too. The bad_alloc handler must come first, as the general one would catch it as
    // well.
    try {
        run();
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory to interlace a print of %1 x %2 pixels").arg(m_width).arg(m_height));
    } catch (const std::exception& e) {
        fail(tr("Interlacing failed: %1").arg(e.what()));
    }
    m_timings.total = clock.nsecsElapsed() / 1e9;
    emit finished();
}

// Sizes and margins are those of the turned page. The division by the cell size relies on run
// having refused zero before.
void InterlacerWorker::logParameters(const PageGeometry& geometry, int readerSize,
                                     int maxImagesPerLens) const {
    const InterlacerWorkerPayload& p = m_payload;
    QString text = "Interlacing image with parameters:\n";
    text += QString("  outputFile: \"%1\"\n").arg(p.outputFile());
    text += QString("  inputImages: %1\n").arg(p.inputFiles().size());
    text += QString("  opticalPitch: %1 in,\n").arg(1.0 / p.cellSize());
    text += QString("  horizontalResolution: %1 PPI,\n").arg(p.horizontalResolution());
    text += QString("  verticalResolution: %1 PPI,\n").arg(p.verticalResolution());
    text += QString("  width: %1 pixels,\n").arg(geometry.width);
    text += QString("  height: %1 pixels,\n").arg(geometry.height);
    text += QString("  pictureHeight: %1 pixels,\n").arg(readerSize);
    text += QString("  lensOrientation: %1\n").arg(isHorizontal() ? "horizontal" : "vertical");
    text += QString("  stretchEnabled: %1,\n").arg(p.stretchEnabled() ? "true" : "false");
    text += QString("  marginWidth: %1,\n").arg(m_marginWidth);
    text += QString("  marginHeight: %1,\n").arg(m_marginHeight);
    text += QString("  transitionWeight: %1,\n").arg(p.transitionWeight());
    text += QString("  transitionType: %1\n").arg(p.transitionType() == 1 ? "linear" : "smooth");
    text += QString("  autoBlendEnabled: %1\n").arg(p.autoBlendEnabled() ? "true" : "false");
    text += QString("  sideImagesToBlend: %1\n").arg(p.sideImagesToBlend());
    text += QString("  maxImagesPerLens: %1\n").arg(maxImagesPerLens);
    text += QString("  subdivisions: %1\n").arg(subdivisions());
    qInfo().noquote() << text;
}

void InterlacerWorker::logColourSpace() const {
    if (!m_space.isSrgb())
        qInfo().noquote() << QString("Colour space: %1").arg(m_space.description());
}

// Checks the input before anything is opened, then tries the print with all views held and falls
// back to one view at a time. Each early return has already reported its reason through fail or
// finish.
void InterlacerWorker::run() {
    m_primary->setStatus(
        StatusBuilder::builder()->setValue(100)->setMessage(tr("Interlacing multiple sequences"))->build());
    m_secondary->setStatus(
        StatusBuilder::builder()->setValue(100)->setMessage(tr("Initialization"))->build());

    const InterlacerWorkerPayload& p = m_payload;
    if (p.inputFiles().isEmpty())
        return fail(tr("There are no views to interlace"));
    if (p.inputFiles().size() > ImageProvider::MaximumImages)
        return fail(tr("A print takes at most %1 views; %2 were given")
                        .arg(ImageProvider::MaximumImages)
                        .arg(p.inputFiles().size()));
    // Negated comparisons, so that NaN is refused together with zero and negative values.
    if (!(p.cellSize() > 0.0) || !(p.horizontalResolution() > 0.0) || !(p.verticalResolution() > 0.0))
        return fail(tr("The optical pitch and the resolutions must be greater than zero"));
    if (m_width == 0 || m_height == 0)
        return fail(tr("The print has no area"));
    if (p.rows() == 0 || p.cols() == 0)
        return fail(tr("The print needs at least one row and one column of copies"));
    // Side images take no weight of their own; with none left the print would come out black.
    if (2 * qsizetype(p.sideImagesToBlend()) >= p.inputFiles().size())
        return fail(tr("%1 side images to blend at each end leave none of the %2 views to show")
                        .arg(p.sideImagesToBlend())
                        .arg(p.inputFiles().size()));

    // Before any view is opened: reading a FIFO would wait for good, a device
    // could be read without end.
    for (const QString& file : p.inputFiles()) {
        const QString problem = RegularFile::problem(file);
        if (!problem.isEmpty())
            return fail(tr("Cannot read view %1: %2").arg(file, problem));
    }

    std::optional<ViewDecoder::Header> first;
    // A header that cannot be read is no error yet: the layout falls back to the page height, and
    // the view itself is still read later, where a failure is reported.
    if (auto header = ViewDecoder::inspect(p.inputFiles().first()))
        first = *std::move(header);
    const int readerSize = pictureSize(first);
    const PageGeometry geometry = pageGeometry(readerSize);
    m_space = PrintSpace::of(p.inputFiles(), first ? &*first : nullptr);
    logParameters(geometry, readerSize, int(std::ceil(p.horizontalResolution() * p.cellSize())));
    logColourSpace();

    // The marks depend on the page alone: made while the views are decoded.
    MarkRow markRow;
    // The task refers to geometry, which is declared before markRow. On an early return the future
    // is therefore destroyed first and waits for the task while geometry still exists. Without a
    // margin band the future stays invalid, which finish checks.
    if (geometry.marginWidth > 0 || geometry.marginHeight > 0)
        markRow =
            std::async(std::launch::async, [this, &geometry] { return registrationRow(geometry.width); });

    {
        // Every view decoded side by side and held whole, the rows of the
        // print made as they are written.
        HeldViews views(p.inputFiles(), isHorizontal() ? 3 : 0, threadCount(), m_space);
        // Declared after the views because it keeps a reference to them and must be destroyed
        // before they are.
        InterlacedCanvas canvas(geometry.width, geometry.pictureHeight, p.horizontalResolution(),
                                p.verticalResolution(), views);
        const auto plan = [&views, &canvas](Interlacer& interlacer, const Window<unsigned int>& window) {
            std::vector<ViewPlan> plans;
            // The copy joins the canvas only once its plan is complete, so a failed or interrupted
            // plan leaves no partial copy behind.
            if (!interlacer.plan(views, plans))
                return false;
            canvas.addCopy(window, std::move(plans));
            return true;
        };
        const auto marks = [&canvas, &geometry](std::vector<std::uint16_t> row) {
            canvas.setMarks(std::move(row), geometry.marginWidth, geometry.marginHeight);
        };
        // Running out of memory is an accepted outcome here and reports no error, because the
        // fallback below can still make the print.
        const Outcome outcome = interlaceCopies(canvas, geometry, plan, true);
        if (outcome == Outcome::Failed)
            return;
        // An interrupted job goes to finish as well, which reports the interruption. The call has
        // to stay inside this block, since saving still reads the views through the canvas; they
        // are released once the rows have been read.
        if (outcome != Outcome::OutOfMemory)
            return finish(canvas, geometry, markRow, marks, [&views] { views.release(); });
    }
    // The block above has ended, so the held views are gone before the full canvas is allocated.
    // Copies planned so far are dropped with them, and the work starts again at the first copy.
    qInfo().noquote() << "The views do not fit in memory together; they are interlaced one at a time";
    Canvas canvas(geometry.width, geometry.pictureHeight, p.horizontalResolution(), p.verticalResolution());
    // A width of zero shows that the canvas could not be created.
    if (canvas.getWidth() == 0)
        return fail(canvas.errorString());
    const auto interlace = [](Interlacer& interlacer, const Window<unsigned int>&) {
        return interlacer.interlace();
    };
    const auto marks = [&canvas, &geometry](std::vector<std::uint16_t> row) {
        drawMarks(canvas, geometry, row);
    };
    // No other way is left, so here running out of memory counts as a failure.
    if (interlaceCopies(canvas, geometry, interlace, false) != Outcome::Failed)
        finish(canvas, geometry, markRow, marks);
}

int InterlacerWorker::threadCount() const { return m_threads > 0 ? m_threads : QThread::idealThreadCount(); }

// Sets up an interlacer per copy and lets the step either write the copy or plan it. Stops at the
// first copy that does not succeed.
InterlacerWorker::Outcome InterlacerWorker::interlaceCopies(Canvas& canvas, const PageGeometry& geometry,
                                                            const CopyStep& step, bool mayRunOutOfMemory) {
    const InterlacerWorkerPayload& p = m_payload;
    const int copies = int(geometry.copies.size());
    for (int k = 1; k <= copies; ++k) {
        if (isInterrupted())
            break;
        // Counts the copy being started, so three copies show 33, 67 and 100.
        m_primary->setStatus(StatusBuilder::builder()
                                 ->setValue(static_cast<std::uint8_t>(std::lround(k * 100.0 / copies)))
                                 ->setMessage(tr("Interlacing sequence %1 of %2").arg(k).arg(copies))
                                 ->build());
        DefaultInterlacerBuilder::ObjectBuilder builder;
        builder.canvas = &canvas;
        builder.orientation = isHorizontal() ? 0 : 1;
        builder.window = geometry.copies[k - 1];
        builder.files = p.inputFiles();
        builder.space = m_space;
        builder.cellSize = p.cellSize();
        builder.lensSize = p.lensSize();
        builder.transitionWeight = p.transitionWeight();
        builder.transitionType =
            p.transitionType() == 1 ? TransitionCurve::PIECEWISE_LINEAR : TransitionCurve::RATIONAL_BEZIER;
        builder.sideImagesToBlend = p.sideImagesToBlend();
        builder.subdivisions = subdivisions();
        std::unique_ptr<Interlacer> interlacer = builder.build();
        interlacer->setStatusController(m_secondary);
        // Otherwise the interlacer keeps its own default, the ideal thread count.
        if (m_threads > 0)
            interlacer->setMaxThreadCount(m_threads);
        QElapsedTimer clock;
        clock.start();
        const bool interlaced = step(*interlacer, geometry.copies[k - 1]);
        m_timings.reading += interlacer->readingSeconds();
        // The time spent waiting for views is taken out, so reading and interlacing do not
        // overlap: a step of 10 s that waited 3 s counts as 7 s of interlacing.
        m_timings.interlacing += clock.nsecsElapsed() / 1e9 - interlacer->readingSeconds();
        // Tested before the general failure, so that no error is emitted for a job that goes on.
        // An interruption outranks both, since a stopped step also returns false.
        if (!interlaced && mayRunOutOfMemory && interlacer->outOfMemory() && !isInterrupted())
            return Outcome::OutOfMemory;
        if (!interlaced && !isInterrupted()) {
            fail(interlacer->errorString());
            return Outcome::Failed;
        }
    }
    // Asked once more at the end, which covers the break above, a step that was stopped and a
    // request made after the last copy.
    return isInterrupted() ? Outcome::Interrupted : Outcome::Interlaced;
}

// Draws the marks and saves. It must run after all copies, because the marks have to lie over
// them.
void InterlacerWorker::finish(Canvas& canvas, const PageGeometry& geometry, MarkRow& markRow,
                              const MarkStep& drawMarks, std::function<void()> rowsRead) {
    const InterlacerWorkerPayload& p = m_payload;
    if (!isInterrupted())
        m_primary->setStatus(StatusBuilder::builder()->setValue(100)->setMessage("Final stage")->build());

    // Looks at the margins asked for, which may be set even though pageGeometry gave up the bands;
    // the future is then invalid.
    if (!isInterrupted() && (m_marginWidth > 0.0 || m_marginHeight > 0.0)) {
        reportSecondary(tr("Adding registration marks"), Status::Initial);
        QElapsedTimer clock;
        clock.start();
        // Without a margin band the marks would be drawn nowhere.
        if (markRow.valid()) {
            // Waits for the task if it is still running and rethrows what it threw, which start
            // then catches. The result can be fetched only once.
            std::optional<std::vector<std::uint16_t>> row = markRow.get();
            if (!row)
                return fail(tr("Not enough memory for the registration marks"));
            drawMarks(std::move(*row));
        }
        // Covers waiting for the row and drawing it, not the time the other thread took to make
        // it.
        m_timings.marks = clock.nsecsElapsed() / 1e9;
    }

    // The last check before the output is written; from here on the save itself reports an
    // interruption.
    if (isInterrupted())
        return reportSecondary(tr("Interrupted"), Status::Interrupted, 0);

    // The stretch to the page height happens row by row as the file is written.
    Image::SaveOptions options;
    if (p.stretchEnabled())
        options.height = geometry.height;
    options.threads = m_threads;
    options.rowsRead = std::move(rowsRead);
    options.profile = m_space;
    reportSecondary(tr("Writing image to disk"), Status::Initial);
    canvas.setDepth(8);
    QElapsedTimer saveClock;
    saveClock.start();
    const WorkerJob::SaveResult saved = WorkerJob::save(canvas, p.outputFile(), m_secondary, options);
    // Noted before the result is looked at, so the timings are there for failed and interrupted
    // saves too.
    noteSaveTimings(canvas, saveClock.nsecsElapsed() / 1e9);
    switch (saved) {
    case WorkerJob::SaveResult::Saved:
        emit imageSaved(p.outputFile());
        return reportSecondary(tr("Process completed"), Status::Completed, 0);
    case WorkerJob::SaveResult::Interrupted:
        return reportSecondary(tr("Interrupted"), Status::Interrupted, 0);
    case WorkerJob::SaveResult::Failed: return fail(canvas.errorString());
    }
}

// The rows and deflating times are summed over threads, so they serve only as a ratio for dividing
// the elapsed time. A save of 10 s with 2 s of writing leaves 8 s of encoding; with 6 and 18
// thread seconds, stretching gets 8 * 6 / 24 = 2 s and deflating the other 6 s.
void InterlacerWorker::noteSaveTimings(const Image& canvas, double seconds) {
    const PngWriter::Timings t = canvas.saveTimings();
    // Kept at zero or above in case the writer measured more than the clock around the save.
    const double encoding = std::max(0.0, seconds - t.writing);
    const double threadSeconds = t.rows + t.deflating;
    m_timings.writing = t.writing;
    m_timings.committing = t.committing;
    m_timings.stretching = threadSeconds > 0.0 ? encoding * t.rows / threadSeconds : 0.0;
    m_timings.deflating = encoding - m_timings.stretching;
}

// Interlaces the marks into a canvas one row high, which is enough because the rows of a band are
// all alike. It runs on a thread of its own while the copies are made, so it may only read members
// that stay unchanged during the job. No value means the row could not be made.
std::optional<std::vector<std::uint16_t>> InterlacerWorker::registrationRow(unsigned int width) const {
    Canvas marks(width, 1, m_payload.horizontalResolution(), m_payload.verticalResolution());
    if (marks.getWidth() == 0)
        return std::nullopt;
    RegistrationInterlacerBuilder::ObjectBuilder builder;
    builder.canvas = &marks;
    builder.viewCount = RegistrationViews;
    builder.cellSize = m_payload.cellSize();
    builder.margin = m_marginWidth;
    if (!builder.build()->interlace())
        return std::nullopt;
    std::vector<std::uint16_t> row(std::size_t(width) * 3);
    if (!marks.readPixels(0, 1, row.data()))
        return std::nullopt;
    return row;
}

// Fills four bands that do not overlap: at 1000 x 400 with margins of 50 and 25, rows 0 to 24 and
// 375 to 399 in full width, then 350 rows at each side. The subtractions cannot wrap, as
// pageGeometry keeps twice each margin below the size.
void InterlacerWorker::drawMarks(Canvas& canvas, const PageGeometry& geometry,
                                 const std::vector<std::uint16_t>& row) {
    const unsigned int w = geometry.width, p = geometry.pictureHeight;
    const unsigned int mw = geometry.marginWidth, mh = geometry.marginHeight;
    // Stride 0: every row of a band repeats the mark row.
    canvas.writePixels(Window<unsigned int>(0, 0, w, mh), row.data(), 0);
    canvas.writePixels(Window<unsigned int>(0, p - mh, w, mh), row.data(), 0);
    canvas.writePixels(Window<unsigned int>(0, mh, mw, p - 2 * mh), row.data(), 0);
    // Starts inside the mark row at the column where the band lies, so the marks continue those of
    // the top and bottom bands.
    canvas.writePixels(Window<unsigned int>(w - mw, mh, mw, p - 2 * mh), row.data() + std::size_t(w - mw) * 3,
                       0);
}
