#include "depth/depthoutputcheck.h"

#include <QStringList>

#include <onnxruntime_cxx_api.h>

#include <limits>
#include <vector>

namespace {
QString joinDimensions(std::span<const std::int64_t> shape) {
    QStringList parts;
    for (const std::int64_t dimension : shape)
        parts << QString::number(dimension);
    return parts.join(",");
}
} // namespace

std::expected<std::uint64_t, QString> DepthOutputCheck::elementCount(std::span<const std::int64_t> shape) {
    std::uint64_t count = 1;
    for (const std::int64_t dimension : shape) {
        if (dimension < 0)
            return std::unexpected(
                QString("Model output has a negative dimension: %1").arg(joinDimensions(shape)));
        const auto size = static_cast<std::uint64_t>(dimension);
        if (size != 0 && count > std::numeric_limits<std::uint64_t>::max() / size)
            return std::unexpected(QString("Model output is too large: %1").arg(joinDimensions(shape)));
        count *= size;
    }
    return count;
}

std::expected<void, QString> DepthOutputCheck::check(int elementType, std::span<const std::int64_t> shape,
                                                     int side) {
    if (elementType != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        return std::unexpected(
            QString("Model output must hold 32-bit floats, got element type %1").arg(elementType));
    const std::expected<std::uint64_t, QString> count = elementCount(shape);
    if (!count)
        return std::unexpected(count.error());
    const std::uint64_t expected = std::uint64_t(side) * std::uint64_t(side);
    if (*count != expected)
        return std::unexpected(
            QString("Model output must hold %1 x %1 values, got %2").arg(side).arg(*count));
    // The right count in another layout ([1, side / 2, 2 * side]) would read as a scrambled map.
    const std::size_t rank = shape.size();
    if (rank < 2 || shape[rank - 2] != side || shape[rank - 1] != side)
        return std::unexpected(QString("Model output must end in %1 x %1 rows and columns, got %2")
                                   .arg(side)
                                   .arg(joinDimensions(shape)));
    return {};
}

std::expected<void, QString> DepthOutputCheck::check(const Ort::Value& value, int side) {
    if (!value.IsTensor())
        return std::unexpected(QString("Model output is not a tensor"));
    const Ort::TensorTypeAndShapeInfo info = value.GetTensorTypeAndShapeInfo();
    const std::vector<std::int64_t> shape = info.GetShape();
    return check(int(info.GetElementType()), shape, side);
}
