/*
 * Turns the interlacer's command-line arguments into a filled InterlacerWorkerPayload, or into one
 * message saying why they were rejected. parse() calls check(), which calls checked(); that one
 * runs the parser and then reads the options one after another through small typed readers. The
 * readers share m_parser, so they give meaningful values only after it has parsed the arguments.
 * The first failed check throws through fail(), check() turns the throw into an error value, and
 * parse() prints it and ends the program. Checking also touches the disk: the input folder is
 * listed, and a new output path is tried out by creating its folder and a probe file.
 */
#include "tessaloom/commandline/interlaceroptions.h"

#include "tessaloom/commandline/interlacecommand.h"
#include "common/pageutils.h"
#include "common/viewnameorder.h"
#include "interlacer/imageprovider.h"
#include "interlacer/interlacerworkerpayload.h"
#include "interlacer/transitioncurve.h"
#include "tessaloom/parsererror.h"
#include "viewdecoder/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {
// The free functions here have no class context for translation, so the texts are looked up under
// "main"; a text without a translation comes back unchanged.
QString tr(const char* text) { return QCoreApplication::translate("main", text); }

// Without a value name the option is a plain switch; with one, the parser expects a value after it
// and rejects the arguments if none follows.
QCommandLineOption option(const QStringList& names, const char* description,
                          const char* valueName = nullptr) {
    return valueName ? QCommandLineOption(names, tr(description), tr(valueName))
                     : QCommandLineOption(names, tr(description));
}

const char* const copiesDescription = "The interlacer will generate multiple interlaced images from the same "
                                      "sequence as specified by the parameters rows and cols.";

// Both ends belong to the range. A NaN compares false with everything, so it is never in range.
bool inRange(double value, double low, double high) { return value >= low && value <= high; }

// Qt reads a path that starts with ":" as one of the program's own resources;
// on the command line it is a file in the working folder.
QString fileSystemPath(const QString& path) { return path.startsWith(':') ? "./" + path : path; }

// Whether path is one of the views, under its own name, through a link or as
// another name of the same file.
bool isOneOf(const QString& path, const QStringList& views) {
    // stat() follows links, so a link is compared by the file it leads to. It fails for a path
    // that names nothing, including a link without a target, and such a path cannot be a view.
    struct stat output{};
    if (::stat(QFile::encodeName(path).constData(), &output) != 0)
        return false;
    for (const QString& view : views) {
        struct stat file{};
        // The inode number is unique only within one device, so both must match. Two hard links
        // a.png and b.png agree in both and count as the same file. A view that stat() cannot
        // reach is passed over.
        if (::stat(QFile::encodeName(view).constData(), &file) == 0 && file.st_dev == output.st_dev &&
            file.st_ino == output.st_ino)
            return true;
    }
    return false;
}

// Carries the message of a failed check out of the nested checks.
struct Rejection {
    QString message;
};
} // namespace

InterlacerOptions::InterlacerOptions()
    : m_cmd(option({"cmd"}, "Interlace a sequence of images offline."))
    , m_inputDir(option({"i", "input-dir"}, "The directory containing the files to interlace.", "dir"))
    , m_outputFile(option({"o", "output-file"}, "The name of the generated interlaced file.", "file"))
    , m_force(option({"f", "force"}, "Force output file overwrite."))
    , m_opticalPitch(option({"op", "optical-pitch"},
                            "The lenticular sheet optical pitch in LPI (Lenses per Inch).", "pitch"))
    , m_mechanicalPitch(option({"mp", "mechanical-pitch"},
                               "The lenticular sheet mechanical pitch in LPI (Lenses per Inch).", "pitch"))
    , m_horizontalResolution(option({"hr", "horizontal-resolution"},
                                    "The printing device horizontal resolution in PPI (pixels per inch).",
                                    "res"))
    , m_verticalResolution(option({"vr", "vertical-resolution"},
                                  "The printing device vertical resolution in PPI (pixels per inch).", "res"))
    , m_transitionSpeed(
          option({"ts", "transition-speed"},
                 "The transition speed between two consecutive frames, from 0 (slow) to 10 (fast).", "speed"))
    , m_rows(option({"r", "rows"}, copiesDescription, "rows"))
    , m_cols(option({"c", "cols"}, copiesDescription, "cols"))
    , m_imageWidth(option({"iw", "image-width"}, "The print width in inches.", "width"))
    , m_imageHeight(option({"ih", "image-height"}, "The print height in inches.", "height"))
    , m_lensOrientation(option(
          {"lo", "lens-orientation"},
          "The direction of the lenticular lenses, either \"vertical\" or \"horizontal\".", "orientation"))
    , m_marginsPosition(option({"m", "margins-position"},
                               "The print margins positions, either \"inside\" or \"outside\".", "position"))
    , m_marginWidth(option({"mw", "margin-width"}, "The print left/right margin width in inches.", "width"))
    , m_marginHeight(
          option({"mh", "margin-height"}, "The print top/bottom margin height in inches.", "height"))
    , m_autoBlend(option({"b", "auto-blend"}, "Enable auto blend."))
    , m_sideImagesToBlend(QCommandLineOption({"ib", "side-images-to-blend"}, QString(), tr("images")))
    , m_stretchImage(QCommandLineOption({"s", "stretch-image"}, QString())) {
    // The options already exist here as members, since the same objects later serve as keys to ask
    // the parser for values. An option has to be added below before it can be read.
    m_parser.setApplicationDescription("Tessaloom command line");
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOptions({m_cmd,
                         m_inputDir,
                         m_outputFile,
                         m_force,
                         m_opticalPitch,
                         m_mechanicalPitch,
                         m_horizontalResolution,
                         m_verticalResolution,
                         m_transitionSpeed,
                         m_rows,
                         m_cols,
                         m_imageWidth,
                         m_imageHeight,
                         m_lensOrientation,
                         m_marginsPosition,
                         m_marginWidth,
                         m_marginHeight,
                         m_autoBlend,
                         m_sideImagesToBlend,
                         m_stretchImage});
}

// Leaves by exception, so callers need no return after it and the code below a failed check is not
// reached. Call it only beneath check(), which holds the matching catch.
void InterlacerOptions::fail(const QString& message) { throw Rejection{message}; }

// Reports a rejection as a value and neither prints nor exits, unlike parse(). Only Rejection is
// caught; other exceptions pass through.
std::expected<InterlacerWorkerPayload, QString> InterlacerOptions::check(const QStringList& arguments) {
    try {
        return checked(arguments);
    } catch (const Rejection& rejection) {
        return std::unexpected(rejection.message);
    }
}

InterlacerWorkerPayload InterlacerOptions::parse(const QStringList& arguments) {
    std::expected<InterlacerWorkerPayload, QString> payload = check(arguments);
    // showError() ends the process with code 1 and does not return, so the payload below is
    // present whenever it is read.
    if (!payload)
        InterlaceCommand::showError(m_parser, payload.error());
    // Dereferencing gives an lvalue, which would be copied without the move.
    return std::move(*payload);
}

InterlacerWorkerPayload InterlacerOptions::checked(const QStringList& arguments) {
    // parse() only reports an unknown option or a missing value, where process() would end the
    // program itself; this way the message can travel back through check().
    if (!m_parser.parse(arguments))
        fail(ParserError::text(m_parser));

    InterlacerWorkerPayload::Data data;
    data.inputFiles = inputFiles();
    // Needs the views listed first, because the output is compared with each of them.
    data.outputFile = outputFile(data.inputFiles);
    const double opticalPitch = requiredNumber(m_opticalPitch, "Optical pitch", 1, 1000);
    data.horizontalResolution = requiredNumber(m_horizontalResolution, "Horizontal resolution", 10, 10353);
    data.verticalResolution = requiredNumber(m_verticalResolution, "Vertical resolution", 10, 10353);
    const QString orientation =
        choice(m_lensOrientation, "Lens orientation is mandatory.",
               "Lest orientation must be either \"vertical\" or \"horizontal\".", "vertical", "horizontal");
    const double width = requiredNumber(m_imageWidth, "Width", 0.5, 100);
    const double height = requiredNumber(m_imageHeight, "Height", 0.5, 100);
    const QString position =
        choice(m_marginsPosition, "Margins position is mandatory.",
               "Margins position must be either \"inside\" or \"outside\".", "inside", "outside");
    const double marginWidth = optionalNumber(m_marginWidth, "Margin left/right");
    const double marginHeight = optionalNumber(m_marginHeight, "Margin top/bottom");
    const int rows = optionalInteger(m_rows, "Rows", 1, std::pair{1, 10});
    const int cols = optionalInteger(m_cols, "Columns", 1, std::pair{1, 10});
    const int sideImages = optionalInteger(m_sideImagesToBlend, "Side images to blend", 0, std::nullopt);
    // Only several columns need the mechanical pitch; with one column the option is not even read
    // and lensSize keeps its default. At an optical pitch of 60, a mechanical pitch of 60 is
    // rejected and 60.2 gives a lensSize of 1/60.2 inch. An optical pitch of 1000 leaves no valid
    // value, as the mechanical range ends there too.
    if (cols != 1) {
        const double mechanicalPitch = requiredNumber(m_mechanicalPitch, "Mechanical pitch", 1, 1000);
        // Equal pitches would divide by zero in the engine's viewing-distance formula.
        if (opticalPitch >= mechanicalPitch)
            fail("Mechanical pitch must be greater than optical pitch.");
        data.lensSize = 1.0 / mechanicalPitch;
    }
    // The local variable hides the method of the same name within its own initializer, so the call
    // needs this->.
    const double transitionWeight = this->transitionWeight();
    data.stretchEnabled = m_parser.isSet(m_stretchImage);
    data.autoBlendEnabled = m_parser.isSet(m_autoBlend);

    const bool outside = position == "outside";
    // Has to run before the page conversion and the narrowing casts below, which both rely on the
    // ranges it enforces.
    checkExtraRanges(width, height, marginWidth, marginHeight, outside, sideImages);

    const PageLayout layout =
        PageUtils::convert(width, height, marginWidth, marginHeight,
                           outside ? MarginsPosition::OUTSIDE : MarginsPosition::INSIDE);
    // Lenses per inch become inches per lens: a pitch of 50 gives 0.02. The lower limit of 1 on
    // the pitch rules out a division by zero.
    data.cellSize = 1.0 / opticalPitch;
    data.totalWidth = layout.getTotalWidth();
    data.totalHeight = layout.getTotalHeight();
    // choice() lets only two words through, so anything but "vertical" is "horizontal" here.
    data.lensOrientation = orientation == "vertical" ? 0 : 1;
    // Rows and columns lie between 1 and 10, or are the fallback 1, so the 8-bit fields hold them
    // without loss.
    data.rows = static_cast<std::uint8_t>(rows);
    data.cols = static_cast<std::uint8_t>(cols);
    data.requestedMarginWidth = layout.getMarginWidth();
    data.requestedMarginHeight = layout.getMarginHeight();
    data.transitionWeight = transitionWeight;
    data.transitionType = TransitionCurve::RATIONAL_BEZIER;
    data.sideImagesToBlend = static_cast<std::uint16_t>(sideImages);
    return InterlacerWorkerPayload(std::move(data));
}

// Read as the window's slider: 0 is the slow end (weight 1), 10 the fast end (weight 0).
double InterlacerOptions::transitionWeight() {
    if (!m_parser.isSet(m_transitionSpeed))
        fail("Transition speed is mandatory.");
    bool ok = false;
    const double speed = m_parser.value(m_transitionSpeed).toDouble(&ok);
    // "nan" converts with ok set, but fails the range test and is rejected here.
    if (!ok || !inRange(speed, 0, 10))
        fail("Transition speed must be a number from 0 to 10.");
    // Speed runs against weight: 7.5 gives (10 - 7.5) / 10 = 0.25.
    return (10 - speed) / 10;
}

QStringList InterlacerOptions::inputFiles() {
    if (!m_parser.isSet(m_inputDir))
        fail("Input directory is mandatory.");
    const QFileInfo folder(fileSystemPath(m_parser.value(m_inputDir)));
    if (!folder.exists() || !folder.isDir())
        fail("Input directory does not exist or is not a directory.");
    // Every name that looks like a view, whatever it is: one the engine cannot
    // read fails the job with its reason instead of leaving the print short.
    const QDir::Filters everyKind = QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot;
    // Name filters ignore case by default, so A.JPG matches, and with Dirs a folder called x.png
    // is listed too. Hidden entries are left out because the filter does not ask for them. Sorting
    // is left to sortPaths() below.
    const QFileInfoList entries =
        QDir(folder.filePath())
            .entryInfoList({"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff"}, everyKind, QDir::Unsorted);
    if (entries.isEmpty())
        fail("Input directory does not contain images.");
    if (entries.size() > ImageProvider::MaximumImages)
        fail(QStringLiteral("Input directory contains more than %1 images.")
                 .arg(ImageProvider::MaximumImages));
    QStringList files;
    for (const QFileInfo& entry : entries)
        files << entry.absoluteFilePath();
    // The order of the views under the lenses: numbers by their value, the same in every locale.
    ViewNameOrder::sortPaths(files);
    return files;
}

// Returns the path once it may be written. Something already there is judged without being opened;
// a free path is tested by creating a file and deleting it again.
QString InterlacerOptions::outputFile(const QStringList& views) {
    if (!m_parser.isSet(m_outputFile))
        fail("Output file is mandatory.");
    const QString path = fileSystemPath(m_parser.value(m_outputFile));
    const QFileInfo info(path);
    // A link that names no file is in use too: probing it would create a file
    // wherever it points and then delete the link.
    if (info.exists() || info.isSymLink()) {
        // The print replaces the file it is saved to, whatever that is.
        if (isOneOf(path, views))
            fail("Output file is one of the input images.");
        // Folders are let past here to get their own message below. A link without a target is
        // skipped as well, since there is no file to examine.
        if (info.exists() && !info.isDir() && !RegularFile::problem(path).isEmpty())
            fail("Output file is not a regular file.");
        // The force option lifts only this check: an output that is one of the views, not a
        // regular file or a folder stays rejected with it.
        if (!m_parser.isSet(m_force))
            fail("Output file already exists.");
        // Overwriting may replace a file, never a folder.
        if (info.isDir())
            fail("Output file is a directory.");
        // No probe for an existing file: opening it write-only would empty it before the job has
        // produced anything.
        return path;
    }
    // Creates all missing parent folders and also succeeds when the folder is already there.
    if (!QDir().mkpath(info.absolutePath()))
        fail("Cannot create output directory.");
    // Nothing exists at the path at this point, so the removal below deletes only the probe's own
    // empty file.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        fail("Cannot create output file.");
    probe.close();
    // A probe left behind would make the next run without the force option stop at "Output file
    // already exists."
    if (!probe.remove())
        fail("Cannot remove the probe output file.");
    return path;
}

// Both limits are allowed values and appear in the message. The conversion uses the C locale
// whatever the system's: "0.5" is read, "0,5" is not a number.
double InterlacerOptions::requiredNumber(const QCommandLineOption& option, const QString& name, double low,
                                         double high) {
    if (!m_parser.isSet(option))
        fail(name + " is mandatory.");
    bool ok = false;
    const double value = m_parser.value(option).toDouble(&ok);
    if (!ok)
        fail(name + " is not a number.");
    if (!inRange(value, low, high))
        fail(QStringLiteral("%1 must be between %2 and %3.")
                 .arg(name, QString::number(low), QString::number(high)));
    return value;
}

// A missing option counts as 0. No range is checked here; the margins read this way are checked
// later in checkExtraRanges().
double InterlacerOptions::optionalNumber(const QCommandLineOption& option, const QString& name) {
    if (!m_parser.isSet(option))
        return 0;
    bool ok = false;
    const double value = m_parser.value(option).toDouble(&ok);
    if (!ok)
        fail(name + " is not a number.");
    return value;
}

// The fallback is returned without a range check, so callers must pass a valid one. A number too
// large for int fails the conversion and is reported as not a number.
int InterlacerOptions::optionalInteger(const QCommandLineOption& option, const QString& name, int fallback,
                                       std::optional<std::pair<int, int>> range) {
    if (!m_parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = m_parser.value(option).toInt(&ok, 10);
    if (!ok)
        fail(name + " is not a number.");
    // Without a range every int passes; the side-image count comes through this way and is limited
    // in checkExtraRanges().
    if (range && (value < range->first || value > range->second))
        fail(QStringLiteral("%1 must be between %2 and %3.").arg(name).arg(range->first).arg(range->second));
    return value;
}

QString InterlacerOptions::choice(const QCommandLineOption& option, const QString& mandatory,
                                  const QString& invalid, const QString& first, const QString& second) {
    if (!m_parser.isSet(option))
        fail(mandatory);
    // Lower-casing accepts "Vertical" as well, so first and second must be given in lower case.
    // Callers can compare the result exactly.
    const QString value = m_parser.value(option).toLower();
    if (value != first && value != second)
        fail(invalid);
    return value;
}

// Margins and the side-image count would otherwise reach the page layout and
// the payload's 16-bit field unchecked.
void InterlacerOptions::checkExtraRanges(double width, double height, double marginWidth, double marginHeight,
                                         bool outside, int sideImages) {
    // The conversion reads "nan" and "inf" as numbers; as margins they are none.
    if (!std::isfinite(marginWidth))
        fail("Margin left/right is not a number.");
    if (!std::isfinite(marginHeight))
        fail("Margin top/bottom is not a number.");
    // The finiteness checks must come before the comparisons from here on: NaN < 0 is false, so a
    // NaN would pass them all.
    if (marginWidth < 0)
        fail("Margin left/right must not be negative.");
    if (marginHeight < 0)
        fail("Margin top/bottom must not be negative.");
    // An inside margin is taken off both sides: a width of 10 with margins of 5 leaves 0 and is
    // rejected, while 4.5 leaves 1. Either direction alone is enough to reject.
    if (!outside && (width - 2 * marginWidth <= 0 || height - 2 * marginHeight <= 0))
        fail("Margins leave no room for the image.");
    // Tested while the count is still an int: cast to 16 bits, 65536 would silently become 0.
    if (sideImages < 0 || sideImages > std::numeric_limits<std::uint16_t>::max())
        fail("Side images to blend must be between 0 and 65535.");
}
