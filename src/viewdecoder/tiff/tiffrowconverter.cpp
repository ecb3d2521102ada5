/*
 * Converts one row of TIFF samples at a time to 16-bit interleaved RGB. Plain 8- and 16-bit
 * interleaved RGB goes straight to the output; everything else is first unpacked, channel by
 * channel, into the m_quanta buffer as 16-bit values and then turned into RGB by colour kind. The
 * buffer is reused for every row, so one converter serves one row at a time.
 */
#include "viewdecoder/tiff/tiffrowconverter.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::uint32_t White = 65535;

// Copied byte by byte because a sample in a byte buffer need not be aligned for its type.
template <typename T> T load(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The image library's rounding to a quantum: NaN and what lies below 0 is 0,
// what lies beyond 65535 is 65535, the rest is rounded half up.
std::uint16_t rounded(double value) {
    // Written as a negation so that NaN, which fails every comparison, ends here as well.
    if (!(value > 0.0))
        return 0;
    if (value >= 65535.0)
        return 65535;
    return std::uint16_t(value + 0.5);
}

} // namespace

// m_quanta is sized through channels(), which reads m_layout, so m_layout has to stay declared
// before it. A conversion passed for colours other than CMYK is dropped.
TiffRowConverter::TiffRowConverter(Layout layout, std::shared_ptr<const ColourConversion> cmyk)
    : m_layout(std::move(layout))
    , m_step(m_layout.planar ? 1 : std::size_t(m_layout.samplesPerPixel))
    , m_quanta(std::size_t(m_layout.width) * std::size_t(channels()))
    , m_cmyk(m_layout.colours == Colours::Cmyk ? std::move(cmyk) : nullptr) {}

int TiffRowConverter::channelsOf(Colours colours) {
    switch (colours) {
    case Colours::Grey:
    case Colours::Palette: return 1;
    case Colours::Rgb: return 3;
    case Colours::RgbAssociated:
    case Colours::Cmyk: return 4;
    }
    return 1;
}

void TiffRowConverter::convert(const std::uint8_t* const* rows, std::uint16_t* rgb) {
    if (convertInterleavedRgb(rows[0], rgb))
        return;
    // Every channel in use must be unpacked before toRgb, which reads them side by side.
    for (int channel = 0; channel < channels(); ++channel)
        unpack(channel, m_layout.planar ? rows[channel] : rows[0]);
    toRgb(rgb);
}

// The common photograph straight to the row, without the channel buffer:
// interleaved 8- or 16-bit RGB, extra samples after the colours skipped.
bool TiffRowConverter::convertInterleavedRgb(const std::uint8_t* row, std::uint16_t* rgb) const {
    if (m_layout.planar || m_layout.floating || m_layout.colours != Colours::Rgb ||
        (m_layout.bits != 8 && m_layout.bits != 16))
        return false;
    const std::size_t step = m_step, width = std::size_t(m_layout.width);
    if (m_layout.bits == 8) {
        for (std::size_t x = 0; x < width; ++x, row += step, rgb += 3) {
            // 257 spreads 8 bits over 16 exactly: 255 becomes 65535.
            rgb[0] = std::uint16_t(row[0] * 257u);
            rgb[1] = std::uint16_t(row[1] * 257u);
            rgb[2] = std::uint16_t(row[2] * 257u);
        }
    } else if (step == 3) {
        // Without extra samples the row already has the output's layout; otherwise the row pointer
        // moves in bytes, two for each stored sample.
        std::memcpy(rgb, row, width * 3 * sizeof(std::uint16_t));
    } else {
        for (std::size_t x = 0; x < width; ++x, row += 2 * step, rgb += 3)
            std::memcpy(rgb, row, 3 * sizeof(std::uint16_t));
    }
    return true;
}

std::vector<std::uint16_t> TiffRowConverter::paletteOf(const std::uint16_t* red, const std::uint16_t* green,
                                                       const std::uint16_t* blue, std::size_t count) {
    // One entry of 256 or more marks the whole map as 16-bit, and dividing by 65535 then returns
    // each value unchanged. In an 8-bit map 255 becomes 65279, not full white.
    double range = 256.0;
    for (std::size_t i = 0; i < count; ++i)
        if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) {
            range = 65535.0;
            break;
        }
    std::vector<std::uint16_t> palette;
    palette.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        for (const std::uint16_t value : {red[i], green[i], blue[i]})
            palette.push_back(std::uint16_t(65535.0 * value / range + 0.5));
    return palette;
}

void TiffRowConverter::unpack(int channel, const std::uint8_t* row) {
    if (m_layout.floating)
        unpackFloats(channel, row);
    else
        unpackIntegers(channel, row);
}

// Calls read with the sample's index in the row, not its byte offset. For interleaved pixels of 5
// samples, channel 1 of RGB reads samples 1, 6, 11 and writes places 1, 4, 7; a planar row is read
// from 0 without gaps.
template <typename Read> void TiffRowConverter::store(int channel, Read read) {
    const int stride = channels();
    const std::size_t step = m_step;
    std::size_t index = m_layout.planar ? 0 : std::size_t(channel);
    std::uint16_t* out = m_quanta.data() + channel;
    for (int x = 0; x < m_layout.width; ++x, index += step, out += stride)
        *out = read(index);
}

void TiffRowConverter::unpackIntegers(int channel, const std::uint8_t* row) {
    const int bits = m_layout.bits;
    // Palette indices stay as stored.
    const bool index = m_layout.colours == Colours::Palette;
    // The integer division gives 4369 for 4 bits and 64 for 10 bits, so 10-bit white is 65472. The
    // test for more than 16 bits also avoids a shift by 32, which is undefined.
    const std::uint32_t factor = index || bits > 16 ? 1 : White / ((1u << bits) - 1);
    // XOR with 0xffff equals 65535 minus the value; XOR with 0 changes nothing, so one expression
    // serves both cases.
    const std::uint16_t flip = m_layout.minIsWhite && !index ? 0xffff : 0;
    switch (bits) {
    case 8: store(channel, [&](std::size_t i) { return std::uint16_t((row[i] * factor) ^ flip); }); break;
    case 16:
        store(channel, [&](std::size_t i) { return std::uint16_t(load<std::uint16_t>(row + 2 * i) ^ flip); });
        break;
    case 32:
        store(channel, [&](std::size_t i) {
            // 65537 times 65535 is the largest 32-bit value, so full scale lands exactly on 65535.
            return std::uint16_t((load<std::uint32_t>(row + 4 * i) / 65537u) ^ flip);
        });
        break;
    default: {
        // Packed from the most significant bit; a sample spans at most 3 bytes.
        const std::uint32_t mask = (1u << bits) - 1;
        store(channel, [&](std::size_t i) {
            // The second 12-bit sample starts at bit 12, in byte 1 at bit 4; the shift is 24 - 4 -
            // 12 = 8 and leaves its 12 bits lowest. Three bytes are loaded even when the sample
            // needs fewer, so the last ones may reach beyond the row.
            const std::size_t bit = i * std::size_t(bits);
            const std::uint8_t* p = row + bit / 8;
            const std::uint32_t word = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            const std::uint32_t value = (word >> (24 - int(bit % 8) - bits)) & mask;
            return std::uint16_t((value * factor) ^ flip);
        });
        break;
    }
    }
}

void TiffRowConverter::unpackFloats(int channel, const std::uint8_t* row) {
    // A range too narrow to divide by maps everything to 0, as the image library has it.
    const double low = m_layout.floatMin;
    const double range = m_layout.floatMax - low;
    // With the limits 0 and 1, a sample of 0.25 gives 16383.75 and is stored as 16384. Reversed
    // limits make a negative range and so a scale of 0 too.
    const double scale = range < 1e-12 ? 0.0 : 65535.0 / range;
    if (m_layout.bits == 32)
        store(channel,
              [&](std::size_t i) { return rounded((double(load<float>(row + 4 * i)) - low) * scale); });
    else
        store(channel, [&](std::size_t i) { return rounded((load<double>(row + 8 * i) - low) * scale); });
}

void TiffRowConverter::toRgb(std::uint16_t* rgb) const {
    const std::uint16_t* q = m_quanta.data();
    const int width = m_layout.width;
    switch (m_layout.colours) {
    case Colours::Grey:
        for (int x = 0; x < width; ++x, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = q[x];
        break;
    case Colours::Palette:
        for (int x = 0; x < width; ++x, rgb += 3) {
            // The index is used unchecked: the palette must hold three values for every index the
            // bits can express.
            const std::uint16_t* entry = m_layout.palette.data() + 3 * std::size_t(q[x]);
            rgb[0] = entry[0];
            rgb[1] = entry[1];
            rgb[2] = entry[2];
        }
        break;
    case Colours::Rgb: std::memcpy(rgb, q, std::size_t(width) * 3 * sizeof(std::uint16_t)); break;
    case Colours::RgbAssociated:
        for (int x = 0; x < width; ++x, q += 4, rgb += 3) {
            // A fully transparent pixel keeps its colours as stored, since there is no alpha to
            // divide by.
            if (q[3] == 0) {
                std::memcpy(rgb, q, 3 * sizeof(std::uint16_t));
                continue;
            }
            const double alpha = q[3] / 65535.0;
            // A colour of 20000 under an alpha of 32768 becomes 39999; one greater than its alpha
            // would pass 65535 and is held there by rounded.
            for (int c = 0; c < 3; ++c)
                rgb[c] = rounded(q[c] / alpha);
        }
        break;
    case Colours::Cmyk:
        // The profile's conversion takes the whole row of four-channel quanta and replaces the
        // plain formula below.
        if (m_cmyk) {
            m_cmyk->convert(q, rgb, width);
            break;
        }
        for (int x = 0; x < width; ++x, q += 4, rgb += 3) {
            // Rounded to nearest: no product of two 16-bit values is a tie over 65535.
            const std::uint64_t white = White - q[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = std::uint16_t((2 * (White - q[c]) * white + White) / (2 * White));
        }
        break;
    }
}
