#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <span>

namespace Ort {
struct Value;
} // namespace Ort

// Decides whether a tensor the depth model returned may be read as the
// side x side map of floats the conversion to a depth map expects. The
// runtime hands out raw memory: its element type and shape decide how much of
// it may be read. Stateless; safe on any thread.
class DepthOutputCheck final {
public:
    DepthOutputCheck() = delete;

    // elementType as the runtime numbers it (1 is a 32-bit float).
    static std::expected<void, QString> check(int elementType, std::span<const std::int64_t> shape, int side);
    // The same for a tensor value; a value that is no tensor fails too.
    static std::expected<void, QString> check(const Ort::Value& value, int side);
    // The product of the dimensions, or nothing when one is negative or the
    // product does not fit.
    static std::expected<std::uint64_t, QString> elementCount(std::span<const std::int64_t> shape);
};
