// Times the frame conversion of the two display drivers on a full-HD frame: the
// interactive driver converts rows in parallel, the offline one on the calling thread.
// Prints figures; asserts nothing.

#include "render/fileimagedriver.h"
#include "render/qtdisplay.h"
#include "render/qtdriver.h"

#include "cycles/util/half.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Rounds = 20;

void deliver(ccl::DisplayDriver& driver) {
    ccl::DisplayDriver::Params params;
    params.full_size = ccl::make_int2(Width, Height);
    params.size = params.full_size;
    driver.update_begin(params, Width, Height);
    ccl::half4* pixels = driver.map_texture_buffer();
    for (int i = 0; i < Width * Height; ++i) {
        const float v = static_cast<float>(i % 4096) / 4095.0f;
        pixels[i] = {ccl::float_to_half(v), ccl::float_to_half(1.0f - v), ccl::float_to_half(v * v),
                     ccl::float_to_half(1.0f)};
    }
    driver.unmap_texture_buffer();
    driver.update_end();
}

// Milliseconds per conversion of a fresh frame, the delivery not counted.
double timeDraw(ccl::DisplayDriver& driver) {
    double total = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        deliver(driver);
        const auto start = std::chrono::steady_clock::now();
        driver.draw({});
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return total / Rounds;
}
} // namespace

int main(int argc, char** argv) {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !platform || !*platform)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QtDisplay display;
    QtDriver interactive(&display);
    FileImageDriver offline;
    std::printf("%d x %d frame, mean of %d conversions\n", Width, Height, Rounds);
    std::printf("QtDriver (rows in parallel):  %.2f ms\n", timeDraw(interactive));
    std::printf("FileImageDriver (one thread): %.2f ms\n", timeDraw(offline));
    return 0;
}
