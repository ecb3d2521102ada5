// Times whole interlacing jobs over generated views and prints, for each job,
// wall time, peak memory, file size, throughput, where the time went and,
// per phase of the job, its wall time and the cores it kept busy on average.
// Each job runs in a process of its own, so that its peak memory is its own.
//
//   interlacer_bench [--views N] [--view-size WxH] [--page WxH] [--ppi P] [--lpi L]
//                    [--format jpg|png|both] [--noise S] [--threads N] [--runs N]
//                    [--keep FOLDER] [--png-levels] [--posters] [--colours] [--check]
//   interlacer_bench --digest PRINT
//   interlacer_bench --deflate PRINT [--rows N]
//
// The default job: 10 views of 1600 x 2000 into 8 x 10 in at 600 ppi, 60 lpi,
// stretched, once from JPEG views and once from PNG views. --posters runs the
// poster jobs instead: 10 JPEG views of 3600 x 5400 into 24 x 36 in at
// 600 ppi and 40 x 60 in at 720 ppi. --colours runs the colour jobs instead:
// a 24 x 36 in poster at 600 ppi from 10 JPEG views of 1800 x 2700, once
// untagged, once all in Adobe RGB (nothing converted, the print carries the
// profile) and once mixed (untagged, Adobe RGB, Display P3 and CMYK with a
// press profile in turn, all converted into the first one's sRGB). --check
// reads each print back whole
// with libpng and with Pillow and compares their pixels; --digest prints the
// SHA-1 of a PNG's pixels as libpng decodes them. --deflate times the deflate
// libraries on one thread over the first rows of a print, Up-filtered and cut
// into bands of 4 MB as the writer cuts them.

#include "interlacer/deflatestream.h"
#include "interlacer/image.h"
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"
#include "viewdecoder/viewdecoder.h"

#include <QColorSpace>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

QSizeF parseSize(const QString& text) {
    const QStringList parts = text.split('x');
    return parts.size() == 2 ? QSizeF(parts[0].toDouble(), parts[1].toDouble()) : QSizeF();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The colours a view file is tagged with.
enum class Tag { None, AdobeRgb, DisplayP3, Cmyk };

// A coated CMYK press profile of the system's; empty when none is installed.
QByteArray cmykProfile() {
    for (const char* path : {"/usr/share/color/icc/colord/SWOP_TR003_coated_3.icc",
                             "/usr/share/color/icc/ghostscript/default_cmyk.icc"}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

// Saves the view tagged: RGB as made, in the tag's space; CMYK as Qt's plain
// conversion gives it, with the press profile.
bool saveTagged(QImage image, const QString& file, Tag tag) {
    switch (tag) {
    case Tag::None: break;
    case Tag::AdobeRgb: image.setColorSpace(QColorSpace::AdobeRgb); break;
    case Tag::DisplayP3: image.setColorSpace(QColorSpace::DisplayP3); break;
    case Tag::Cmyk: {
        const QColorSpace press = QColorSpace::fromIccProfile(cmykProfile());
        if (!press.isValid())
            return false;
        image = image.convertToFormat(QImage::Format_CMYK8888);
        image.setColorSpace(press);
        break;
    }
    }
    return image.save(file, nullptr, 92);
}

// Photograph-like views: smooth shapes that move from view to view, with
// sensor noise so that the encoders cannot cheat. tagOf: each view's colours.
QList<QString> writeViews(const QString& folder, int count, QSize size, const QString& format, double grain,
                          const std::function<Tag(int view)>& tagOf = {}) {
    QList<QString> files;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, grain > 0.0 ? grain : 1e-9);
    for (int v = 0; v < count; ++v) {
        const QString file =
            QDir(folder).filePath(QString("view%1.%2").arg(v, 3, 10, QChar('0')).arg(format));
        // Views kept from an earlier run of the same size are used again.
        if (QImageReader(file).size() == size) {
            files << file;
            continue;
        }
        QImage image(size, QImage::Format_RGB888);
        const double shift = 12.0 * v;
        for (int y = 0; y < size.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                const double u = (x + shift) / size.width(), w = double(y) / size.height();
                const double r = 128 + 100 * std::sin(6.0 * u + 2.0 * w) + noise(random);
                const double g = 128 + 90 * std::cos(9.0 * w - 3.0 * u) + noise(random);
                const double b = 128 + 110 * std::sin(4.0 * (u + w)) * std::cos(7.0 * u) + noise(random);
                line[3 * x] = uchar(std::clamp(r, 0.0, 255.0));
                line[3 * x + 1] = uchar(std::clamp(g, 0.0, 255.0));
                line[3 * x + 2] = uchar(std::clamp(b, 0.0, 255.0));
            }
        }
        files << file;
        if (!saveTagged(image, file, tagOf ? tagOf(v) : Tag::None))
            std::printf("  cannot write %s\n", qPrintable(file));
    }
    return files;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The job's phases, told apart by its progress messages: each change of
// phase notes the wall clock and the process's CPU time.
class PhaseLog {
public:
    PhaseLog() { m_clock.start(); }

    void enter(const char* phase) {
        if (!m_marks.empty() && m_marks.back().phase == phase)
            return;
        m_marks.push_back({phase, m_clock.nsecsElapsed() / 1e9, processCpuSeconds()});
    }

    void print() {
        enter("");
        std::printf("  %-34s %8s %8s\n", "phase", "wall", "cores");
        for (std::size_t i = 0; i + 1 < m_marks.size(); ++i) {
            const double wall = m_marks[i + 1].wall - m_marks[i].wall;
            const double cpu = m_marks[i + 1].cpu - m_marks[i].cpu;
            std::printf("  %-34s %6.3f s %8.1f\n", m_marks[i].phase, wall, wall > 0 ? cpu / wall : 0.0);
        }
    }

private:
    struct Mark {
        const char* phase;
        double wall;
        double cpu;
    };
    QElapsedTimer m_clock;
    std::vector<Mark> m_marks;
};

// The phase a progress message starts; null when it starts none.
const char* phaseOf(const Status& status) {
    const QString message = status.getMessage();
    if (message.startsWith("Processing image"))
        return "decoding views, planning";
    if (message == "Adding registration marks")
        return "registration marks";
    if (message == "Writing image to disk" || message == "Scaling image")
        return "interlacing rows, encoding, writing";
    if (message == "Saving image" && status.getValue() == 100)
        return "syncing, renaming the file";
    if (message == "Process completed")
        return "releasing the views";
    return nullptr;
}

struct Job {
    QList<QString> views;
    QString output;
    QSizeF page;
    double ppi = 600;
    double lpi = 60;
    int threads = 0;
};

// The description of the profile a print carries, or "none".
QString profileName(const QString& path) {
    const auto header = ViewDecoder::inspect(path);
    if (!header)
        return "unreadable";
    return header->profile.isNull() ? QString("none") : header->profile.description();
}

// Runs the job on this process's threads and prints its figures.
void runJob(const Job& job, const char* name) {
    ImageLibrary::initialize(QFileInfo(job.output).path());
    InterlacerWorkerPayload::Data data;
    data.inputFiles = job.views;
    data.outputFile = job.output;
    data.cellSize = 1.0 / job.lpi;
    data.horizontalResolution = job.ppi;
    data.verticalResolution = job.ppi;
    data.totalWidth = job.page.width();
    data.totalHeight = job.page.height();
    data.stretchEnabled = true;
    data.requestedMarginWidth = 0.25;
    data.requestedMarginHeight = 0.25;
    data.autoBlendEnabled = true;
    InterlacerWorker worker(InterlacerWorkerPayload(std::move(data)));
    worker.setMaxThreadCount(job.threads);
    auto secondary = std::make_shared<StatusController>();
    worker.setSecondaryStatusController(secondary);
    PhaseLog phases;
    QObject::connect(
        secondary.get(), &StatusController::status, secondary.get(),
        [&phases](const Status& status) {
            if (const char* phase = phaseOf(status))
                phases.enter(phase);
        },
        Qt::DirectConnection);
    QElapsedTimer clock;
    clock.start();
    phases.enter("header, layout");
    worker.start();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peak = peakMegabytes();

    const InterlacerWorker::Timings t = worker.timings();
    const QSize size = QImageReader(job.output).size();
    const double megapixels = double(size.width()) * size.height() / 1e6;
    const auto share = [seconds](const char* phase, double value) {
        std::printf("  %-22s %7.3f s  %5.1f %%\n", phase, value, 100 * value / seconds);
    };
    std::printf("%s, %d views, %.4g x %.4g in, %d threads\n", name, int(job.views.size()), job.page.width(),
                job.page.height(), job.threads > 0 ? job.threads : QThread::idealThreadCount());
    std::printf("  %-22s %7.3f s\n", "wall time", seconds);
    std::printf("  %-22s %7.0f MB\n", "peak memory", peak);
    std::printf("  %-22s %7.1f MB (%d x %d, %.1f MP, %.1f MP/s)\n", "file",
                QFileInfo(job.output).size() / 1e6, size.width(), size.height(), megapixels,
                megapixels / seconds);
    std::printf("  %-22s %s\n", "colour profile", qPrintable(profileName(job.output)));
    share("reading views", t.reading);
    share("interlacing", t.interlacing);
    share("registration marks", t.marks);
    share("stretching", t.stretching);
    share("filtering, deflating", t.deflating);
    share("writing", t.writing);
    share("  of which committing", t.committing);
    phases.print();
    std::fflush(stdout);
}

// SHA-1 of the rows libpng decodes, each row's RGB bytes in turn; empty
// when libpng refuses the file.
QByteArray libpngDigest(const QString& path, QSize* size) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray digest;
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        png_init_io(png, file);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
            row.resize(png_get_rowbytes(png, info));
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, row.data(), nullptr);
                hash.addData(
                    QByteArrayView(reinterpret_cast<const char*>(row.data()), qsizetype(row.size())));
            }
            png_read_end(png, nullptr);
            digest = hash.result().toHex();
            *size = QSize(int(width), int(height));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return digest;
}

// The same digest from Pillow, in a Python of the system.
QByteArray pillowDigest(const QString& path) {
    const char* script = "import hashlib, sys\n"
                         "from PIL import Image\n"
                         "Image.MAX_IMAGE_PIXELS = None\n"
                         "im = Image.open(sys.argv[1]); im.load()\n"
                         "h = hashlib.sha1()\n"
                         "for y in range(0, im.height, 256):\n"
                         "    h.update(im.crop((0, y, im.width, min(im.height, y + 256))).tobytes())\n"
                         "print(h.hexdigest())\n";
    QProcess python;
    python.start("python3", {"-c", script, path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return {};
    return python.readAllStandardOutput().trimmed();
}

// The first rows of a print, each with its Up filter byte, cut into bands.
std::vector<std::vector<std::uint8_t>> filteredBands(const QString& path, unsigned int rows) {
    std::vector<std::vector<std::uint8_t>> bands;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return bands;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        png_init_io(png, file);
        png_read_info(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        const unsigned int count = std::min<unsigned int>(rows, png_get_image_height(png, info));
        const std::size_t perBand = std::max<std::size_t>(1, (std::size_t(4) << 20) / rowBytes);
        std::vector<png_byte> row(rowBytes), above(rowBytes, 0);
        for (unsigned int y = 0; y < count; ++y) {
            png_read_row(png, row.data(), nullptr);
            if (y % perBand == 0)
                bands.emplace_back();
            std::vector<std::uint8_t>& band = bands.back();
            band.push_back(2);
            for (std::size_t i = 0; i < rowBytes; ++i)
                band.push_back(std::uint8_t(row[i] - above[i]));
            above.swap(row);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return bands;
}

// Seconds and bytes of one library at one level over the bands, one thread.
void timeDeflate(const char* name, int level, const std::vector<std::vector<std::uint8_t>>& bands,
                 const std::function<std::size_t(const std::vector<std::uint8_t>&, bool last)>& deflateBand,
                 double* reference) {
    std::size_t in = 0, out = 0;
    const double start = processCpuSeconds();
    for (std::size_t b = 0; b < bands.size(); ++b) {
        in += bands[b].size();
        out += deflateBand(bands[b], b + 1 == bands.size());
    }
    const double seconds = processCpuSeconds() - start;
    if (*reference == 0.0)
        *reference = double(out);
    std::printf("  %-22s %2d  %8.1f MB/s  %9.2f MB  %+6.1f %%\n", name, level, in / 1e6 / seconds, out / 1e6,
                100.0 * (out / *reference - 1.0));
    std::fflush(stdout);
}

void compareDeflaters(const QString& print, unsigned int rows) {
    const auto bands = filteredBands(print, rows);
    std::size_t raw = 0;
    for (const auto& band : bands)
        raw += band.size();
    std::printf("Deflating the first %u rows of %s, Up filter: %.1f MB in %zu bands, one thread\n", rows,
                qPrintable(QFileInfo(print).fileName()), raw / 1e6, bands.size());
    std::printf("  %-22s %2s  %13s  %12s  %8s\n", "library", "lv", "input speed", "output", "vs zlib 1");
    double reference = 0.0;
    const auto stream = [](DeflateStream::Engine engine, int level) {
        return [engine, level](const std::vector<std::uint8_t>& band, bool last) {
            DeflateStream deflater(engine, level);
            std::vector<std::uint8_t> out;
            deflater.add(band.data(), band.size(), out);
            deflater.end(last, out);
            return out.size();
        };
    };
    for (int level : {1, 2, 3, 6})
        timeDeflate("zlib", level, bands, stream(DeflateStream::Engine::Zlib, level), &reference);
    for (int level : {0, 1, 2, 3})
        timeDeflate("igzip (ISA-L)", level, bands, stream(DeflateStream::Engine::Igzip, level), &reference);
    for (int level : {1, 2, 4, 6}) {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
        // Whole streams only: each band a stream of its own, which one zlib stream cannot join.
        timeDeflate(
            "libdeflate (whole)", level, bands,
            [compressor](const std::vector<std::uint8_t>& band, bool) {
                std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor, band.size()));
                return libdeflate_deflate_compress(compressor, band.data(), band.size(), out.data(),
                                                   out.size());
            },
            &reference);
        libdeflate_free_compressor(compressor);
    }
    // The checksum of the stream, by each library: the same value, at what speed.
    const auto adlerOf =
        [&bands,
         raw](const std::function<std::uint32_t(std::uint32_t, const std::vector<std::uint8_t>&)>& step,
              double* speed) {
            const double start = processCpuSeconds();
            std::uint32_t adler = 1;
            for (const auto& band : bands)
                adler = step(adler, band);
            *speed = raw / 1e6 / std::max(1e-9, processCpuSeconds() - start);
            return adler;
        };
    double zlibSpeed = 0.0, isalSpeed = 0.0;
    const std::uint32_t zlibAdler =
        adlerOf([](std::uint32_t a,
                   const auto& band) { return std::uint32_t(adler32(a, band.data(), uInt(band.size()))); },
                &zlibSpeed);
    const std::uint32_t isalAdler = adlerOf(
        [](std::uint32_t a, const auto& band) { return DeflateStream::adler32(a, band.data(), band.size()); },
        &isalSpeed);
    std::printf("  Adler-32: zlib %.0f MB/s, ISA-L %.0f MB/s, %s\n", zlibSpeed, isalSpeed,
                zlibAdler == isalAdler ? "the same checksum" : "DIFFERENT CHECKSUMS");
}

void checkPrint(const QString& print) {
    QSize size;
    const QByteArray png = libpngDigest(print, &size);
    const QByteArray pillow = pillowDigest(print);
    std::printf("  read back %d x %d: libpng %s, Pillow %s: %s\n", size.width(), size.height(),
                png.isEmpty() ? "failed" : "whole", pillow.isEmpty() ? "failed" : "whole",
                !png.isEmpty() && png == pillow ? "same pixels" : "DIFFERENT");
    std::fflush(stdout);
}

// The PNG quality settings on the print of the last job.
void timeQualities(const QString& print, const QString& folder) {
    ImageLibrary::initialize(folder);
    Image image;
    image.load(print);
    std::printf("\nPNG quality (tens: zlib level, units: filter) on %s\n",
                qPrintable(QFileInfo(print).fileName()));
    for (int quality : {0, 10, 11, 12, 13, 14, 15, 20, 30, 60, 62, 65, 92, 95}) {
        image.setCompression(static_cast<unsigned char>(quality));
        QElapsedTimer clock;
        clock.start();
        image.save(QDir(folder).filePath("level.png"), nullptr);
        std::printf("  %3d  %7.3f s  %8.2f MB\n", quality, clock.nsecsElapsed() / 1e9,
                    QFileInfo(QDir(folder).filePath("level.png")).size() / 1e6);
    }
    std::fflush(stdout);
}

// Runs work in a child process so that its peak memory is its own; the
// parent has started no threads of its own.
template <typename Work>
bool inChild(Work work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The poster from views of each kind of colours, in one run, one job each.
bool runColourJobs(const QCommandLineParser& parser) {
    const int count = parser.isSet("views") ? parser.value("views").toInt() : 10;
    const QSize size =
        parseSize(parser.isSet("view-size") ? parser.value("view-size") : "1800x2700").toSize();
    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    const bool press = !cmykProfile().isEmpty();
    if (!press)
        std::printf("No CMYK press profile installed: the mixed views leave CMYK out\n");
    const struct {
        const char* name;
        std::function<Tag(int)> tagOf;
    } sets[] = {
        {"untagged", [](int) { return Tag::None; }},
        {"Adobe RGB", [](int) { return Tag::AdobeRgb; }},
        {"mixed",
         [press](int v) {
             const Tag cycle[] = {Tag::None, Tag::AdobeRgb, Tag::DisplayP3, Tag::Cmyk};
             return cycle[v % (press ? 4 : 3)];
         }},
    };
    bool succeeded = true;
    for (const auto& set : sets) {
        const QString views =
            QDir(folder).filePath(QString("colour-%1-views").arg(set.name).replace(' ', '-'));
        QDir().mkpath(views);
        std::printf("Generating %d %s JPEG views of %d x %d ...\n", count, set.name, size.width(),
                    size.height());
        Job job;
        job.views = writeViews(views, count, size, "jpg", parser.value("noise").toDouble(), set.tagOf);
        job.output = QDir(folder).filePath(QString("colour-%1-print.png").arg(set.name).replace(' ', '-'));
        job.page = QSizeF(24, 36);
        job.ppi = 600;
        job.lpi = parser.value("lpi").toDouble();
        job.threads = parser.value("threads").toInt();
        const QByteArray name = QByteArray(set.name) + " JPEG views";
        for (int run = 0; run < std::max(1, parser.value("runs").toInt()); ++run)
            succeeded &= inChild([&] { runJob(job, name.constData()); });
        if (parser.isSet("check"))
            checkPrint(job.output);
    }
    return succeeded;
}

} // namespace

int main(int argc, char** argv) {
    // Views are made and read through QImage, which needs no window system.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"views", "Number of views.", "N", "10"});
    parser.addOption({{"view-size", "view"}, "View size in pixels.", "WxH", "1600x2000"});
    parser.addOption({"page", "Print size in inches.", "WxH", "8x10"});
    parser.addOption({"ppi", "Printer resolution.", "P", "600"});
    parser.addOption({"lpi", "Optical pitch.", "L", "60"});
    parser.addOption({"format", "View file format: jpg, png or both.", "F", "both"});
    parser.addOption({"noise", "Standard deviation of the views' grain, in 8-bit levels.", "S", "3"});
    parser.addOption({"threads", "Threads of the job; 0 for all cores.", "N", "0"});
    parser.addOption({"runs", "Runs of each job.", "N", "1"});
    parser.addOption({"keep", "Folder that keeps the views and the prints.", "FOLDER"});
    parser.addOption({"png-levels", "Also save the print at several PNG quality settings."});
    parser.addOption({"posters", "The poster jobs: 24 x 36 in at 600 ppi and 40 x 60 in at 720 ppi."});
    parser.addOption(
        {"colours", "The colour jobs: a 24 x 36 in poster from untagged, Adobe RGB and mixed views."});
    parser.addOption({"check", "Read each print back with libpng and Pillow."});
    parser.addOption({"digest", "Print the SHA-1 of a PNG's pixels and exit.", "PRINT"});
    parser.addOption({"deflate", "Time the deflate libraries on a print's rows and exit.", "PRINT"});
    parser.addOption({"rows", "Rows of the print that --deflate reads.", "N", "4096"});
    parser.process(app);

    if (parser.isSet("deflate")) {
        compareDeflaters(parser.value("deflate"), parser.value("rows").toUInt());
        return 0;
    }

    if (parser.isSet("digest")) {
        QSize size;
        const QByteArray digest = libpngDigest(parser.value("digest"), &size);
        std::printf("%s %d x %d\n", digest.isEmpty() ? "unreadable" : digest.constData(), size.width(),
                    size.height());
        return digest.isEmpty() ? 1 : 0;
    }
    if (parser.isSet("colours"))
        return runColourJobs(parser) ? 0 : 1;
    const bool posters = parser.isSet("posters");
    const int count = parser.value("views").toInt();
    const QSizeF viewSize =
        parseSize(posters && !parser.isSet("view-size") ? "3600x5400" : parser.value("view-size"));
    // Page and resolution of each job.
    QList<QPair<QSizeF, double>> pages = {{parseSize(parser.value("page")), parser.value("ppi").toDouble()}};
    if (posters)
        pages = {{QSizeF(24, 36), 600.0}, {QSizeF(40, 60), 720.0}};
    QStringList formats = {parser.value("format")};
    if (posters && !parser.isSet("format"))
        formats = {"jpg"};
    if (formats.first() == "both")
        formats = {"jpg", "png"};

    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    QDir().mkpath(folder);
    bool succeeded = true;
    QString lastPrint;
    for (const QString& format : formats) {
        const QString views = QDir(folder).filePath(format + "-views");
        QDir().mkpath(views);
        std::printf("Generating %d %s views of %.0f x %.0f ...\n", count, qPrintable(format),
                    viewSize.width(), viewSize.height());
        const QList<QString> files =
            writeViews(views, count, viewSize.toSize(), format, parser.value("noise").toDouble());
        for (const auto& [page, ppi] : pages) {
            Job job;
            job.views = files;
            job.output = QDir(folder).filePath(format + "-print.png");
            job.page = page;
            job.ppi = ppi;
            job.lpi = parser.value("lpi").toDouble();
            job.threads = parser.value("threads").toInt();
            const QByteArray name = (format == "jpg" ? QByteArray("JPEG views") : QByteArray("PNG views"));
            for (int run = 0; run < std::max(1, parser.value("runs").toInt()); ++run)
                succeeded &= inChild([&] { runJob(job, name.constData()); });
            if (parser.isSet("check"))
                checkPrint(job.output);
            lastPrint = job.output;
        }
    }
    if (parser.isSet("png-levels"))
        succeeded &= inChild([&] { timeQualities(lastPrint, folder); });
    return succeeded ? 0 : 1;
}
