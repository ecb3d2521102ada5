#pragma once

#include <cstdint>

// Colour that crosses the raster interface: three channels, nominally 0..1.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

    Color operator+(const Color& other) const { return {r + other.r, g + other.g, b + other.b}; }
    Color& operator+=(const Color& other) {
        r += other.r;
        g += other.g;
        b += other.b;
        return *this;
    }
    Color operator*(double factor) const { return {r * factor, g * factor, b * factor}; }
    bool operator==(const Color&) const = default;

    // The 16-bit quantum of a channel value: clamped to 0..1, scaled and
    // rounded to nearest, so that no level is lost on the way.
    static std::uint16_t toQuantum(double value) {
        const double clamped = value < 1.0 ? value : 1.0;
        return clamped > 0.0 ? static_cast<std::uint16_t>(clamped * 65535.0 + 0.5) : 0;
    }
    static double fromQuantum(std::uint16_t quantum) { return quantum / 65535.0; }
    // A quantum with a weighted source quantum added, stored back as a
    // quantum: how each view is added into the print.
    static std::uint16_t addWeighted(std::uint16_t quantum, double weight, std::uint16_t source) {
        return toQuantum(fromQuantum(quantum) + weight * fromQuantum(source));
    }
    // The nearest 8-bit level of a quantum, a level being 257 quanta: 255
    // stays 255, and a byte's quantum gives the byte back.
    static std::uint8_t toByte(std::uint16_t quantum) { return std::uint8_t((quantum + 128u) / 257u); }
};
