/*
 * Sends colour charts through InterlacerWorker and QuiltWorker and measures the files they save,
 * to check that colours survive whatever spaces the views carry. A typical test writes charts into
 * the fixture's temporary directory, builds a payload with printOf, runs it with interlace, then
 * reads the result back and compares Lab values at the patch centres, the embedded profile or the
 * raw bytes. Quilts take the same path through QuiltRun. The workers run on the test thread, so
 * the output file, signals and log lines can be examined as soon as start returns. One test asks
 * PrintSpace::of directly, without running a worker.
 */
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"
#include "interlacer/printspace.h"
#include "interlacer/quiltworker.h"

#include "support/chartviews.h"
#include "support/colourcharts.h"
#include "support/exifviews.h"
#include "support/messagelog.h"
#include "viewfiles.h"
#include "workerrun.h"

#include "viewdecoder/viewdecoder.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Space = ColourCharts::Space;
using Lab = ColourCharts::Lab;

// Patches of 16 pixels: a chart of 128 x 96.
constexpr int Side = 16;

// Runs a print job on the test thread; true once the file is saved.
bool interlace(const InterlacerWorkerPayload& payload, QStringList* errors = nullptr) {
    // Both spies must be attached before start: the job runs inside that call, so signals sent
    // during it would be missed by a spy made afterwards.
    InterlacerWorker worker(payload);
    QSignalSpy saved(&worker, &InterlacerWorker::imageSaved);
    QSignalSpy failed(&worker, &InterlacerWorker::error);
    worker.start();
    // The texts are copied out here because the spies end with this function. A caller that passes
    // no list learns of a failure only through the false result.
    if (errors) {
        for (const auto& arguments : failed)
            *errors << arguments.at(0).toString();
    }
    // Exactly one imageSaved counts as success; none, or a repeated signal, gives false.
    return saved.count() == 1;
}

// Views of the chart's size into a print of the same size, one lens every
// 5 pixels: each print pixel comes from the same pixel of some view.
InterlacerWorkerPayload::Data printOf(const QList<QString>& views, const QString& output) {
    InterlacerWorkerPayload::Data data;
    data.inputFiles = views;
    data.outputFile = output;
    // A lens pitch of 1/20 at 100 pixels per unit is 100 / 20 = 5 pixels.
    data.cellSize = 1 / 20.0;
    data.horizontalResolution = 100;
    data.verticalResolution = 100;
    // Dividing the chart's pixels by the resolution of 100 makes the print come out at chart size:
    // 128 pixels become 1.28 and 96 become 0.96. A patch centre then has the same coordinates in
    // view and print, which the measurements rely on. A change of resolution has to be made here
    // too.
    data.totalWidth = ColourCharts::chartSize(Side).width() / 100.0;
    data.totalHeight = ColourCharts::chartSize(Side).height() / 100.0;
    return data;
}

QByteArray profileOf(Space space) { return ColourCharts::profile(space); }

// Gives each test its own directory and an initialised image library. File names need to be unique
// only within one test.
class PrintColoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes charts without
        // a directory to put them in.
        ASSERT_TRUE(m_dir.isValid());
        ImageLibrary::initialize();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The chart in the colours of icc, written with icc embedded (none when
    // the file is to be untagged).
    QString chart(const QString& name, const QByteArray& icc, int bits = 8, bool tagged = true) const {
        // The path is returned even when writing fails. EXPECT is used because gtest's fatal
        // ASSERT macros work only in functions that return void; the failure is recorded and the
        // test goes on. An empty icc also gives an untagged file, whatever tagged says.
        const QString file = path(name);
        EXPECT_TRUE(
            ColourCharts::write(file, ColourCharts::chart(icc, Side, bits), tagged ? icc : QByteArray()))
            << name.toStdString();
        return file;
    }
    // Qt replaces the X's with random characters and removes the directory with its contents when
    // the fixture is destroyed, so files of one run never meet those of another.
    QTemporaryDir m_dir{QDir::tempPath() + "/printcolours-XXXXXX"};
};

// Four identical views of a tagged chart, of each format: the print carries
// the space it was made in (the view's own for RGB; sRGB, so no profile, for
// CMYK) and shows the view's colours through it.
TEST_F(PrintColoursTest, ATaggedViewOfEachFormatGivesAPrintThatShowsItsColours) {
    // This profile comes from a file on the machine, so a missing one is reported by path here
    // instead of showing up later as a puzzling colour difference.
    const QByteArray cmyk = ColourCharts::cmykProfile();
    ASSERT_FALSE(cmyk.isEmpty()) << "no CMYK profile in " << ColourCharts::cmykProfilePath().toStdString();
    // An empty printProfile means that the print must carry none. ProPhoto is the one case with
    // 16-bit samples: its gamut is so wide that 8-bit steps would be coarse beside the tolerance
    // below.
    const struct {
        const char* name;
        QByteArray icc;
        int bits;
        QByteArray printProfile;
    } cases[] = {
        {"adobe.jpg", profileOf(Space::AdobeRgb), 8, profileOf(Space::AdobeRgb)},
        {"p3.png", profileOf(Space::DisplayP3), 8, profileOf(Space::DisplayP3)},
        {"prophoto.tif", profileOf(Space::ProPhoto), 16, profileOf(Space::ProPhoto)},
        {"swop.jpg", cmyk, 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name carries the suffix, which differs from case to case, so print names such as
        // print-p3.png.png stay distinct as well.
        const QString view = chart(c.name, c.icc, c.bits);
        const QString print = path(QString("print-%1.png").arg(c.name));
        ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({view, view, view, view}, print))));
        EXPECT_EQ(ColourCharts::embeddedProfile(print), c.printProfile);
        const auto centres = ColourCharts::patchCentres(Side);
        // The wanted colours are measured in the view file, not computed from the chart. Losses
        // from JPEG compression are then in both sides of the comparison, and what remains is the
        // change made by printing.
        const std::vector<Lab> wanted = ColourCharts::labsAt(view, centres);
        const std::vector<Lab> shown = ColourCharts::labsAt(print, centres);
        // The sizes are checked before the loop: two empty results would otherwise pass with
        // nothing compared, and a short one would be indexed past its end.
        ASSERT_EQ(wanted.size(), std::size_t(ColourCharts::Patches));
        ASSERT_EQ(shown.size(), wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i)
            EXPECT_LT(ColourCharts::deltaE(shown[i], wanted[i]), 1.5) << "patch " << i;
    }
}

// Untagged sRGB views beside Adobe RGB views of the same chart: every column
// of a patch, whichever view it comes from, shows the chart's colour, in the
// space of the first view.
TEST_F(PrintColoursTest, MixedViewsShowOneColourAcrossTheLensesOfAPatch) {
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    // The two files hold different numbers for the same colours, since the chart is made in the
    // space of the profile passed in. Interleaving them without conversion would show as stripes
    // within a patch.
    const QString srgbView = chart("srgb.png", {});
    const QString adobeView = chart("adobe.png", adobe);
    const struct {
        const char* name;
        QList<QString> views;
        QByteArray printProfile;
    } cases[] = {
        {"untagged first", {srgbView, adobeView, srgbView, adobeView}, {}},
        {"Adobe RGB first", {adobeView, srgbView, adobeView, srgbView}, adobe},
    };
    // The reference is the chart's own list of colours, which depends on no file and serves both
    // orders of views.
    const std::vector<Lab> chartLabs = ColourCharts::srgbPatchLabs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString print = path(QString("%1.png").arg(c.name));
        ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf(c.views, print))));
        EXPECT_EQ(ColourCharts::embeddedProfile(print), c.printProfile);
        for (int i = 0; i < ColourCharts::Patches; ++i) {
            const QPoint centre = ColourCharts::patchCentre(i, Side);
            QList<QPoint> columns;
            // Offsets from -6 to 6 give 13 neighbouring columns. That is more than two lenses of 5
            // pixels, so columns from different views are sampled, and it still fits in a patch 16
            // pixels wide.
            for (int dx = -6; dx <= 6; ++dx)
                columns << centre + QPoint(dx, 0);
            const std::vector<Lab> labs = ColourCharts::labsAt(print, columns, 0);
            ASSERT_EQ(labs.size(), std::size_t(columns.size()));
            // Both figures are needed. A small spread alone would accept a patch that is evenly
            // wrong, while a small distance from the chart alone would let two columns err in
            // opposite directions and differ visibly from each other.
            double spread = 0.0, off = 0.0;
            for (const Lab& a : labs) {
                off = std::max(off, ColourCharts::deltaE(a, chartLabs[std::size_t(i)]));
                for (const Lab& b : labs)
                    spread = std::max(spread, ColourCharts::deltaE(a, b));
            }
            EXPECT_LT(spread, 1.5) << "patch " << i;
            EXPECT_LT(off, 1.5) << "patch " << i;
        }
    }
}

// Views tagged with sRGB, the engine's own profile or another maker's copy
// of it, give the very file untagged views give.
TEST_F(PrintColoursTest, SrgbTaggedViewsGiveTheUntaggedPrint) {
    // A file that cannot be opened gives an empty array, which the check at the start of each case
    // turns into a failure. Without that check the tagged view would be written untagged and the
    // comparison would prove nothing.
    const auto fileOf = [](const char* path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The last two profiles are read from where colord and Ghostscript install them, so the test
    // needs both on the machine. Their bytes may differ from the engine's profile although they
    // describe the same space.
    const struct {
        const char* name;
        const char* suffix;
        QByteArray icc;
    } cases[] = {
        {"engine's sRGB, PNG", "png", profileOf(Space::Srgb)},
        {"engine's sRGB, JPEG", "jpg", profileOf(Space::Srgb)},
        {"colord's sRGB, JPEG", "jpg", fileOf("/usr/share/color/icc/colord/sRGB.icc")},
        {"Ghostscript's sRGB, PNG", "png", fileOf("/usr/share/color/icc/ghostscript/srgb.icc")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.icc.isEmpty());
        // One raster is written twice, so the two files of a case differ in their profile and not
        // in the picture.
        const ColourCharts::Raster pixels = ColourCharts::chart({}, Side);
        const QString tagged = path(QString("tagged%1.%2").arg(n).arg(c.suffix));
        const QString untagged = path(QString("untagged%1.%2").arg(n).arg(c.suffix));
        ASSERT_TRUE(ColourCharts::write(tagged, pixels, c.icc));
        ASSERT_TRUE(ColourCharts::write(untagged, pixels, {}));
        const QString taggedPrint = path(QString("tagged%1.png").arg(n));
        // The counter goes up in the last name built for the case; the names above it must use the
        // same value, so a new file name belongs before this line.
        const QString untaggedPrint = path(QString("untagged%1.png").arg(n++));
        // An untagged view sits between the tagged ones, so the test also covers a mixture:
        // treating either kind differently would change some columns.
        ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({tagged, untagged, tagged}, taggedPrint))));
        ASSERT_TRUE(
            interlace(InterlacerWorkerPayload(printOf({untagged, untagged, untagged}, untaggedPrint))));
        // Equal bytes imply equal samples, so this check is there for the diagnosis: if it passes
        // and the next one fails, the difference lies in the metadata or the encoding and not in
        // the pixels.
        EXPECT_EQ(ColourCharts::read(taggedPrint).samples, ColourCharts::read(untaggedPrint).samples);
        EXPECT_EQ(workerfiles::read(taggedPrint), workerfiles::read(untaggedPrint));
    }
}

// A profile that cannot be used is ignored with a line in the log: the view
// reads as untagged, and the print is the untagged one.
TEST_F(PrintColoursTest, ADamagedProfileGivesTheUntaggedPrintAndALogLine) {
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    QByteArray scrambled = adobe;
    // The ICC header takes the first 128 bytes and is left whole. From there each seventh byte is
    // inverted, at 128, 135, 142 and so on, which damages the tag table and the data behind it
    // while the header still looks right.
    for (qsizetype i = 128; i < scrambled.size(); i += 7)
        scrambled[i] = char(~scrambled[i]);
    // The damage goes progressively deeper: 100 bytes are less than a header, half a profile has a
    // header but lacks data, the scrambled one has its full length, and the CMYK one is intact but
    // does not suit three-channel pixels.
    const struct {
        const char* name;
        QByteArray icc;
    } cases[] = {
        {"header cut short", adobe.left(100)},
        {"tags cut short", adobe.left(adobe.size() / 2)},
        {"tag table scrambled", scrambled},
        {"CMYK profile on RGB pixels", ColourCharts::cmykProfile()},
    };
    // The pixels hold Adobe RGB numbers although they are to be read as sRGB. A damaged profile
    // that was still applied would therefore change the print, and the byte comparison would
    // notice.
    const ColourCharts::Raster pixels = ColourCharts::chart(adobe, Side);
    const QString untagged = path("untagged.jpg");
    ASSERT_TRUE(ColourCharts::write(untagged, pixels, {}));
    ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({untagged, untagged}, path("untagged.png")))));
    // The untagged print is made once and held in memory as the reference for all the cases.
    const QByteArray untaggedPrint = workerfiles::read(path("untagged.png"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.icc.isEmpty());
        const QString view = path(QString("damaged%1.jpg").arg(n));
        const QString print = path(QString("damaged%1.png").arg(n++));
        ASSERT_TRUE(ColourCharts::write(view, pixels, c.icc));
        // The log is made anew for each case, just before the run, so a line from an earlier case
        // cannot satisfy the check below.
        MessageLog log;
        ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({view, view}, print))));
        // Equality of the whole file covers the metadata too: neither the damaged profile nor a
        // replacement for it may end up in the print.
        EXPECT_EQ(workerfiles::read(print), untaggedPrint);
        EXPECT_TRUE(log.contains("Ignoring the colour profile of view " + view))
            << log.lines().join("\n").toStdString();
    }
}

// When the views do not fit in memory together, the views read one at a
// time are converted alike: the same file.
TEST_F(PrintColoursTest, MixedViewsGiveTheSameFileOneAtATime) {
    // Sixteen views 400 x 200 on a turned page of 240 x 400, as in the
    // worker's own test, every other one tagged Adobe RGB from the first:
    // the untagged views read into Adobe RGB.
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    // printOf supplies the resolution and lens pitch; the page size it derives from the chart is
    // replaced further down, and the views are added as they are written.
    InterlacerWorkerPayload::Data data = printOf({}, path("print.png"));
    for (unsigned int v = 0; v < 16; ++v) {
        ColourCharts::Raster raster{400, 200, 3, 8, {}};
        // Each view has its own gradient, so a view used in the wrong place, or converted when it
        // should not be, changes the output. Samples are appended row by row, three to a pixel.
        const viewfiles::Pattern pattern = viewfiles::gradient(v);
        for (unsigned int y = 0; y < 200; ++y)
            for (unsigned int x = 0; x < 400; ++x)
                for (const int value : pattern(x, y))
                    raster.samples.push_back(std::uint16_t(value));
        data.inputFiles << path(QString("view%1.png").arg(v));
        // Even views are tagged and odd ones are not: view 0 sets the print's space to Adobe RGB
        // and views 1, 3, 5 and so on have to be converted into it.
        ASSERT_TRUE(ColourCharts::write(data.inputFiles.last(), raster, v % 2 ? QByteArray() : adobe));
    }
    data.rows = 2;
    data.cols = 3;
    data.stretchEnabled = true;
    data.lensOrientation = 1;
    data.totalWidth = 0.8;
    data.totalHeight = 2.4;
    data.requestedMarginWidth = data.requestedMarginHeight = 0.2;
    // Holds the size reported while one view is read, from which the memory limit below is worked
    // out. View 1 is measured because it is untagged and so goes through the conversion to Adobe
    // RGB; a later report replaces an earlier one.
    std::uint64_t readBytes = 0;
    ASSERT_TRUE(ViewDecoder::readRgb16(
        data.inputFiles[1],
        [&readBytes](std::uint64_t bytes, std::uint64_t) {
            readBytes = bytes;
            return true;
        },
        3, *ColourProfile::fromIcc(adobe)));
    // The payload takes over data, which must not be used after this. Both runs share the one
    // payload, so their settings cannot differ.
    const InterlacerWorkerPayload payload(std::move(data));
    ASSERT_TRUE(interlace(payload));
    // The first result is kept in memory and its file removed, because the second run writes to
    // the same path. A leftover file could otherwise be compared with itself.
    const QByteArray heldFile = workerfiles::read(path("print.png"));
    QFile::remove(path("print.png"));

    // The limit belongs to the whole process, so it is remembered here and put back after the run.
    const auto limit = MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource);
    // 240 x 400 pixels at 14 bytes each come to 1,344,000 bytes.
    const std::uint64_t canvasBytes = 240 * 400 * (8 + 6);
    // The new limit is what is in use now plus one view, the canvas and 65,536 bytes to spare. One
    // view at a time fits; sixteen together do not. Counting from current use keeps the test
    // independent of what the process already holds.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource,
                                      MagickLib::GetMagickResource(MagickLib::MemoryResource) +
                                          MagickLib::magick_int64_t(readBytes + canvasBytes + (64 << 10)));
    MessageLog log;
    QStringList errors;
    const bool saved = interlace(payload, &errors);
    // The limit is restored before anything is asserted. A failed ASSERT leaves the function at
    // once, and the tests after it would then run with too little memory.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, limit);
    ASSERT_TRUE(saved) << errors.join("\n").toStdString();
    // Shows that the second run really took the other route. Without this line, equal files could
    // just mean that the views were held together both times.
    EXPECT_TRUE(log.contains("do not fit in memory together"));
    EXPECT_EQ(workerfiles::read(path("print.png")), heldFile);
    EXPECT_EQ(ColourCharts::embeddedProfile(path("print.png")), adobe);
}

// The command line and the log name a print's space unless it is sRGB.
TEST_F(PrintColoursTest, TheLogNamesTheColourSpaceOfAPrintNotInSrgb) {
    const QString p3 = chart("p3.png", profileOf(Space::DisplayP3));
    const QString srgb = chart("srgb.png", profileOf(Space::Srgb));
    const QString untagged = chart("untagged.png", {});
    // The second and third cases put Display P3 behind a view that reads as sRGB, untagged in one
    // and tagged in the other. Neither may produce a line, since the first view decides.
    const struct {
        QList<QString> views;
        QString line; // empty: none
    } cases[] = {
        {{p3, untagged}, "Colour space: Display P3"},
        {{untagged, p3}, {}},
        {{srgb, p3}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        MessageLog log;
        ASSERT_TRUE(
            interlace(InterlacerWorkerPayload(printOf(c.views, path(QString("print%1.png").arg(n++))))));
        const QStringList lines = log.lines();
        // Finds the heading of the parameter listing, which serves as the anchor for the position
        // of the colour space line.
        const auto listing = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith("Interlacing image with parameters:");
        });
        // Must be fatal: the position after the heading is examined below, and there is none if
        // the heading was not found.
        ASSERT_NE(listing, lines.end());
        const bool named = std::any_of(lines.begin(), lines.end(),
                                       [](const QString& line) { return line.startsWith("Colour space:"); });
        // For sRGB the line may appear nowhere in the log. Otherwise it has to follow the heading
        // directly, so a line in the wrong place fails as well.
        if (c.line.isEmpty()) {
            EXPECT_FALSE(named) << lines.join("\n").toStdString();
        } else {
            // A heading that is the last line has nothing after it, so this is checked before the
            // iterator is dereferenced.
            ASSERT_NE(listing + 1, lines.end());
            EXPECT_EQ(*(listing + 1), c.line);
        }
    }
}

// The space of a print is the first RGB view's; views of other colours and
// unreadable views have no say.
TEST_F(PrintColoursTest, ThePrintSpaceIsTheFirstRgbViews) {
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    const QString adobeView = chart("adobe.jpg", adobe);
    const QString p3View = chart("p3.png", profileOf(Space::DisplayP3));
    const QString untagged = chart("untagged.png", {});
    const QString cmykView = chart("cmyk.jpg", ColourCharts::cmykProfile());
    const QString broken = path("broken.png");
    // The file exists and can be opened but holds no image, so it is the decoding that fails and
    // not the lookup.
    ASSERT_TRUE(workerfiles::write(broken, "not a picture"));
    // A single-channel view, tagged by nobody here. It stands for views whose colours are not RGB
    // and which therefore must be passed over.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(128);
    const QString greyView = path("grey.png");
    ASSERT_TRUE(grey.save(greyView));
    // In the third case the CMYK view is skipped and Display P3, the first RGB view, wins over the
    // Adobe RGB view behind it. With no RGB view at all, as in the CMYK and the empty list, the
    // answer falls back to sRGB.
    const struct {
        const char* name;
        QList<QString> views;
        QString description; // empty: sRGB
    } cases[] = {
        {"Adobe RGB first", {adobeView, untagged, p3View}, "Adobe RGB (1998)"},
        {"untagged first", {untagged, adobeView}, {}},
        {"CMYK before Display P3", {cmykView, p3View, adobeView}, "Display P3"},
        {"grey before Adobe RGB", {greyView, adobeView}, "Adobe RGB (1998)"},
        {"CMYK alone", {cmykView, cmykView}, {}},
        {"unreadable before Adobe RGB", {broken, adobeView}, "Adobe RGB (1998)"},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ColourProfile space = PrintSpace::of(c.views);
        // Compares two truths: the space must be sRGB exactly when no description is expected. The
        // description itself is checked only for the other spaces.
        EXPECT_EQ(space.isSrgb(), c.description.isEmpty());
        if (!c.description.isEmpty()) {
            EXPECT_EQ(space.description(), c.description);
        }
    }
}

using QuiltRun = WorkerRun<QuiltWorker>;

// A quilt takes the space of its first RGB view, carries it, and shows each
// view's colours in its block.
TEST_F(PrintColoursTest, AQuiltOfTaggedViewsCarriesTheirProfile) {
    const QByteArray p3 = profileOf(Space::DisplayP3);
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    const QString p3View = chart("p3.png", p3);
    const QString adobeView = chart("adobe.jpg", adobe);
    const QString untagged = chart("untagged.png", {});
    const struct {
        const char* name;
        QList<QString> views;
        QByteArray quiltProfile;
    } cases[] = {
        {"Display P3", {p3View, p3View}, p3},
        {"Adobe RGB, then untagged", {adobeView, untagged}, adobe},
        {"untagged, then Display P3", {untagged, p3View}, {}},
    };
    // Blocks get the chart's own size, so a patch centre in a view needs only a sideways shift to
    // become the centre in the quilt.
    const QSize size = ColourCharts::chartSize(Side);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuiltWorkerPayload::Data data;
        data.inputFiles = c.views;
        data.outputFile = path(QString("quilt%1.png").arg(n++));
        data.rows = 1;
        data.cols = 2;
        data.blockWidth = std::uint16_t(size.width());
        data.blockHeight = std::uint16_t(size.height());
        QuiltRun run{QuiltWorkerPayload(std::move(data))};
        run.start();
        // A quilt that was not saved ends the test here with the worker's errors in the message;
        // first below needs a non-empty list.
        ASSERT_EQ(run.saved.size(), 1) << run.errors.join("\n").toStdString();
        const QString quilt = run.saved.first();
        EXPECT_EQ(ColourCharts::embeddedProfile(quilt), c.quiltProfile);
        // One row of two blocks: block 0 starts at x = 0 and block 1 at x = 128, the width of a
        // chart.
        for (int block = 0; block < 2; ++block) {
            const QList<QPoint> centres = ColourCharts::patchCentres(Side);
            QList<QPoint> inQuilt;
            for (const QPoint& centre : centres)
                inQuilt << centre + QPoint(block * size.width(), 0);
            // Each block is compared with its own view, read in that view's space. An untagged
            // view in an Adobe RGB quilt thus has to keep its colours, not its numbers.
            const std::vector<Lab> wanted = ColourCharts::labsAt(c.views[block], centres);
            const std::vector<Lab> shown = ColourCharts::labsAt(quilt, inQuilt);
            ASSERT_EQ(shown.size(), wanted.size());
            for (std::size_t i = 0; i < wanted.size(); ++i)
                EXPECT_LT(ColourCharts::deltaE(shown[i], wanted[i]), 1.5)
                    << "block " << block << " patch " << i;
        }
    }
}

} // namespace

namespace {

// What a view with EXIF reads as.
enum class ReadsAs { AdobeRgb, Srgb, Embedded };

// One combination of EXIF entries and embedded profile, with the reading it must lead to.
// embedsDisplayP3 also decides the space in which the chart's numbers are made.
struct ExifCase {
    const char* name;
    ExifViews::Exif exif;
    bool embedsDisplayP3;
    ReadsAs reads;
};

const std::vector<ExifCase>& exifCases() {
    using ExifViews::Damage;
    // Adobe RGB can be named in two ways, by R03 beside an uncalibrated colour space or by
    // ColorSpace 2. Each damaged case carries one of these and would read as Adobe RGB if it were
    // intact, so the sRGB result shows that the damage was noticed. The looping pointers also
    // require the reader to come to an end. The list is built once, so the returned reference
    // stays valid.
    static const std::vector<ExifCase> cases{
        {"R03, uncalibrated", {0xFFFF, "R03"}, false, ReadsAs::AdobeRgb},
        {"ColorSpace 2", {2, {}}, false, ReadsAs::AdobeRgb},
        {"R98, uncalibrated", {0xFFFF, "R98"}, false, ReadsAs::Srgb},
        {"ColorSpace 1", {1, {}}, false, ReadsAs::Srgb},
        {"uncalibrated alone", {0xFFFF, {}}, false, ReadsAs::Srgb},
        {"a profile beside R03", {0xFFFF, "R03"}, true, ReadsAs::Embedded},
        {"EXIF pointer outside", {0xFFFF, "R03", Damage::ExifPointerOutside}, false, ReadsAs::Srgb},
        {"EXIF pointer looping", {0xFFFF, "R03", Damage::ExifPointerToFirst}, false, ReadsAs::Srgb},
        {"index pointer outside", {0xFFFF, "R03", Damage::InteropPointerOutside}, false, ReadsAs::Srgb},
        {"index pointer looping", {0xFFFF, "R03", Damage::InteropPointerToExif}, false, ReadsAs::Srgb},
        {"EXIF count lying", {2, {}, Damage::ExifCountLies}, false, ReadsAs::Srgb},
    };
    return cases;
}

// Returns the first such line, or a null string, which the sRGB cases compare with QString().
QString colourSpaceLine(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.startsWith("Colour space:"))
            return line;
    return {};
}

} // namespace

// Views that carry no profile but whose EXIF names Adobe RGB, as cameras set
// to it write them, print as Adobe RGB views: the print carries Adobe RGB
// (1998), the log names it and the patches show the view's colours read as
// Adobe RGB; EXIF that names sRGB or nothing, or that is damaged, leaves the
// view sRGB, and an embedded profile wins. The window's reading is sRGB
// either way, and the same views print to the same bytes twice.
TEST_F(PrintColoursTest, ExifThatNamesAdobeRgbGivesAnAdobeRgbPrint) {
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    const QByteArray p3 = profileOf(Space::DisplayP3);
    const auto centres = ColourCharts::patchCentres(Side);
    int n = 0;
    for (const ExifCase& c : exifCases()) {
        // Eleven cases in three formats make 33 views, as each format stores EXIF in its own way.
        for (const char* suffix : {"jpg", "png", "tif"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + suffix);
            const QByteArray embedded = c.embedsDisplayP3 ? p3 : QByteArray();
            // The chart's numbers in the space the camera wrote them in.
            const ColourCharts::Raster raster = ColourCharts::chart(c.embedsDisplayP3 ? p3 : adobe, Side);
            const QString view = path(QString("exif%1.%2").arg(n).arg(suffix));
            ASSERT_TRUE(ExifViews::write(view, raster, embedded, c.exif));
            // Chooses the profile through which the raster's numbers are to be understood. The
            // sRGB cases hold numbers made for Adobe RGB, so their expected colours differ from
            // the chart's, and a view wrongly read as Adobe RGB fails the comparison.
            const QByteArray readIn = c.reads == ReadsAs::AdobeRgb   ? adobe
                                      : c.reads == ReadsAs::Embedded ? p3
                                                                     : QByteArray();
            // Measured from the raster with the space given outright, so the expectation does not
            // depend on anyone's reading of the EXIF.
            const std::vector<Lab> wanted = ColourCharts::labsAt(raster, readIn, centres);
            ASSERT_EQ(wanted.size(), std::size_t(ColourCharts::Patches));

            const QString print = path(QString("exif%1-%2.png").arg(n).arg(suffix));
            MessageLog log;
            ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({view, view}, print))));
            const QByteArray carried = ColourCharts::embeddedProfile(print);
            // Taken before the second print below, which adds its own lines to the same log.
            const QString line = colourSpaceLine(log.lines());
            switch (c.reads) {
            case ReadsAs::AdobeRgb:
                // EXIF only names the space and brings no profile bytes, so the profile is
                // identified by its description. It has to be non-empty before it is parsed and
                // dereferenced.
                ASSERT_FALSE(carried.isEmpty());
                EXPECT_EQ(ColourProfile::fromIcc(carried)->description(), "Adobe RGB (1998)");
                EXPECT_EQ(line, "Colour space: Adobe RGB (1998)");
                break;
            case ReadsAs::Srgb:
                EXPECT_TRUE(carried.isEmpty());
                EXPECT_EQ(line, QString());
                break;
            case ReadsAs::Embedded:
                // Here the view does bring a profile, so the print must carry those very bytes,
                // and R03 beside it has no effect.
                EXPECT_EQ(carried, p3);
                EXPECT_EQ(line, "Colour space: Display P3");
                break;
            }
            const std::vector<Lab> printed = ColourCharts::labsAt(print, centres);
            ASSERT_EQ(printed.size(), wanted.size());
            for (std::size_t i = 0; i < wanted.size(); ++i)
                EXPECT_LT(ColourCharts::deltaE(printed[i], wanted[i]), 1.5) << "patch " << i;

            const auto shown = ViewDecoder::readImage(view);
            ASSERT_TRUE(shown.has_value()) << shown.error().toStdString();
            // An image without a colour space is accepted as well as one marked sRGB; any other
            // valid space fails.
            EXPECT_FALSE(shown->colorSpace().isValid() && shown->colorSpace() != QColorSpace::SRgb);
            // 8-bit samples converted and rounded to 8 bits again: the window's tolerance.
            EXPECT_LT(ChartViews::largestDeltaE(ChartViews::labsOf(*shown, centres), wanted), 3.0);

            // The last name that uses n, which therefore goes up once for each format and not once
            // for each case.
            const QString again = path(QString("exif%1-%2-again.png").arg(n++).arg(suffix));
            ASSERT_TRUE(interlace(InterlacerWorkerPayload(printOf({view, view}, again))));
            EXPECT_EQ(workerfiles::read(again), workerfiles::read(print));
        }
    }
}

// A quilt whose first RGB view's EXIF names Adobe RGB carries it, and shows
// an untagged view beside it in its own colours.
TEST_F(PrintColoursTest, AQuiltTakesTheSpaceExifNames) {
    const QByteArray adobe = profileOf(Space::AdobeRgb);
    const ColourCharts::Raster adobeChart = ColourCharts::chart(adobe, Side);
    const QString camera = path("camera.jpg");
    // No profile is embedded; the EXIF entries alone tell that the numbers are Adobe RGB.
    ASSERT_TRUE(ExifViews::write(camera, adobeChart, {}, {0xFFFF, "R03"}));
    const QString untagged = chart("untagged.png", {});
    const QSize size = ColourCharts::chartSize(Side);
    QuiltWorkerPayload::Data data;
    // The order matters: with the untagged view first, the quilt would be sRGB and carry no
    // profile.
    data.inputFiles = {camera, untagged};
    data.outputFile = path("quilt.png");
    data.rows = 1;
    data.cols = 2;
    data.blockWidth = std::uint16_t(size.width());
    data.blockHeight = std::uint16_t(size.height());
    QuiltRun run{QuiltWorkerPayload(std::move(data))};
    run.start();
    ASSERT_EQ(run.saved.size(), 1) << run.errors.join("\n").toStdString();
    const QString quilt = run.saved.first();
    const QByteArray carried = ColourCharts::embeddedProfile(quilt);
    ASSERT_FALSE(carried.isEmpty());
    EXPECT_EQ(ColourProfile::fromIcc(carried)->description(), "Adobe RGB (1998)");
    const QList<QPoint> centres = ColourCharts::patchCentres(Side);
    // The camera view's colours come from the raster with Adobe RGB stated, because its file has
    // no profile to measure through. The untagged view is measured from its file.
    const std::vector<std::vector<Lab>> wanted = {ColourCharts::labsAt(adobeChart, adobe, centres),
                                                  ColourCharts::labsAt(untagged, centres)};
    // The same shift of one chart width as in the quilts of tagged views: patch centres at x in
    // block 1 are looked up at x + 128.
    for (int block = 0; block < 2; ++block) {
        QList<QPoint> inQuilt;
        for (const QPoint& centre : centres)
            inQuilt << centre + QPoint(block * size.width(), 0);
        const std::vector<Lab> shown = ColourCharts::labsAt(quilt, inQuilt);
        ASSERT_EQ(shown.size(), wanted[std::size_t(block)].size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_LT(ColourCharts::deltaE(shown[i], wanted[std::size_t(block)][i]), 1.5)
                << "block " << block << " patch " << i;
    }
}
