// Render figures of the print simulation: an 8 x 10 in print at 60 lpi seen from 20 in,
// rendered offline at two sizes. Prints seconds and samples per second; an optional
// argument names a PNG file that receives the first frame.

#include "render/defaultscenefactory.h"
#include "render/renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
class DiscardingDriver final : public ccl::DisplayDriver {
public:
    void next_tile_begin() override {}
    bool update_begin(const Params& params, int, int) override {
        m_pixels.resize(static_cast<std::size_t>(params.full_size.x * params.full_size.y));
        m_width = params.full_size.x;
        return true;
    }
    ccl::half4* map_texture_buffer() override { return m_pixels.data(); }
    void unmap_texture_buffer() override {}
    void update_end() override {}
    void zero() override {}
    void draw(const Params&) override {}

    // The last frame in sRGB, for a look at what was rendered.
    QImage image() const {
        if (m_width <= 0)
            return {};
        const int height = static_cast<int>(m_pixels.size()) / m_width;
        QImage result(m_width, height, QImage::Format_RGB32);
        const auto encode = [](ccl::half h) {
            const float v = std::clamp(ccl::half_to_float(h), 0.0f, 1.0f);
            const float s = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
            return static_cast<int>(s * 255.0f + 0.5f);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const ccl::half4& p = m_pixels[static_cast<std::size_t>(y * m_width + x)];
                result.setPixel(x, height - 1 - y, qRgb(encode(p.x), encode(p.y), encode(p.z)));
            }
        return result;
    }

private:
    std::vector<ccl::half4> m_pixels;
    int m_width = 0;
};

// Two views interlaced at the pitch, 300 pixels per inch.
QString writeInterlacedPrint(const QString& folder, double width, double height, double pitch) {
    const int ppi = 300;
    QImage image(static_cast<int>(width * ppi), static_cast<int>(height * ppi), QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        const double px = -width / 2 + (x + 0.5) / ppi;
        const bool left = px - std::round(px / pitch) * pitch < 0;
        const QRgb color = left ? qRgb(220, 40, 40) : qRgb(40, 60, 220);
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(
                x, y, (y / 150) % 2 ? color : qRgb(qRed(color) / 2, qGreen(color) / 2, qBlue(color) / 2));
    }
    const QString path = folder + "/print.png";
    image.save(path);
    return path;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const double width = 8.0, height = 10.0, pitch = 1.0 / 60.0, n = 1.57;
    const double radius = 0.6 * pitch;
    const double thickness = n * radius / (n - 1.0);
    const double angle = 2.0 * std::asin(n * std::sin(std::atan(0.5 * pitch / thickness)));
    const QString image = writeInterlacedPrint(folder.path(), width, height, pitch);

    DiscardingDriver* driver = nullptr;
    Renderer renderer([&driver] {
        auto made = std::make_unique<DiscardingDriver>();
        driver = made.get();
        return made;
    });
    renderer.setInteractiveMode(false);
    QElapsedTimer timer;
    timer.start();
    renderer.setupScene(std::make_unique<DefaultSceneFactory>(
        SphericalLens(pitch, radius, thickness, n, angle), 20.0, width, height, image, 1.0, 0.5,
        QColor(Qt::white), QColor(Qt::darkGray), DefaultSceneFactory::Vertical));
    out << "threads " << QThread::idealThreadCount() << ", lenses " << std::ceil(width / pitch) << "\n";

    struct Run {
        int width, height, samples;
    };
    bool first = true;
    for (const Run& run : {Run{800, 600, 40}, Run{800, 600, 40}, Run{1920, 1080, 20}}) {
        renderer.setSamples(static_cast<unsigned short>(run.samples));
        timer.restart();
        renderer.restart(run.width, run.height);
        renderer.render();
        renderer.wait();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        const double samples = double(run.width) * run.height * run.samples;
        out << run.width << " x " << run.height << " at " << run.samples << " samples"
            << (first ? " (with texture load and BVH build)" : "") << ": " << seconds << " s, "
            << samples / seconds / 1e6 << " Msamples/s\n";
        out.flush();
        if (first && argc > 1) {
            // An optional argument names a PNG file for the first frame.
            driver->image().save(QString::fromLocal8Bit(argv[1]));
        }
        first = false;
    }
    return 0;
}
