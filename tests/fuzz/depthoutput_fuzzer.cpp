// Arbitrary tensor shapes and element types through the checks that guard the
// conversion of the depth model's output to a depth map. An output the checks
// accept is converted; one they refuse gives a message.
//
// Input: one byte element type, one byte rank (up to 8), one byte each target
// width and height, then one little-endian 64-bit dimension per rank; the rest
// fills the tensor.

#include "depth/depthestimator.h"
#include "depth/depthoutputcheck.h"
#include "depth/tensorimageconverter.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int Side = DepthEstimator::MODEL_SIDE;
// Tensors up to this many elements are made for real, to check the runtime's view of them too.
constexpr std::uint64_t LargestMadeTensor = 1 << 20;
// The runtime's element types end here; a larger number is no value of its enumeration.
constexpr int LastElementType = ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT4;

[[noreturn]] void fault(const char* what, const std::vector<std::int64_t>& shape, int type) {
    std::fprintf(stderr, "depthoutput_fuzzer: %s (element type %d, shape", what, type);
    for (const std::int64_t dimension : shape)
        std::fprintf(stderr, " %lld", static_cast<long long>(dimension));
    std::fprintf(stderr, ")\n");
    std::abort();
}

// The payload bytes, repeated, as the tensor's floats: NaNs, infinities and all.
void fill(float* values, const std::uint8_t* payload, std::size_t size) {
    const std::size_t bytes = std::size_t(Side) * Side * sizeof(float);
    auto* target = reinterpret_cast<std::uint8_t*>(values);
    if (size == 0) {
        std::memset(target, 0, bytes);
        return;
    }
    for (std::size_t done = 0; done < bytes; done += size)
        std::memcpy(target + done, payload, std::min(size, bytes - done));
}

// An accepted output must convert to a map of the requested size.
void convert(const float* values, const std::vector<std::int64_t>& shape, int type, int width, int height) {
    const QImage map = TensorImageConverter::float32TensorToQImage(values, Side, Side, width, height, true);
    if (map.isNull() || map.width() != width || map.height() != height ||
        map.format() != QImage::Format_Grayscale8)
        fault("an accepted output gives no depth map of the requested size", shape, type);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const int type = data[0];
    const std::size_t rank = data[1] % 9;
    const int width = 1 + data[2] % 64;
    const int height = 1 + data[3] % 64;
    std::size_t offset = 4;
    if (size < offset + 8 * rank)
        return 0;
    std::vector<std::int64_t> shape(rank);
    for (std::int64_t& dimension : shape) {
        std::uint64_t bits = 0;
        for (int byte = 7; byte >= 0; --byte)
            bits = bits << 8 | data[offset + std::size_t(byte)];
        dimension = static_cast<std::int64_t>(bits);
        offset += 8;
    }

    const std::expected<void, QString> accepted = DepthOutputCheck::check(type, shape, Side);
    if (!accepted && accepted.error().isEmpty())
        fault("a refusal without a message", shape, type);
    const std::expected<std::uint64_t, QString> count = DepthOutputCheck::elementCount(shape);
    if (accepted && (!count || *count != std::uint64_t(Side) * Side))
        fault("an accepted output of the wrong size", shape, type);

    if (count && *count <= LargestMadeTensor && type <= LastElementType) {
        try {
            Ort::AllocatorWithDefaultOptions allocator;
            Ort::Value tensor = Ort::Value::CreateTensor(allocator, shape.data(), shape.size(),
                                                         static_cast<ONNXTensorElementDataType>(type));
            const std::expected<void, QString> made = DepthOutputCheck::check(tensor, Side);
            if (made.has_value() != accepted.has_value())
                fault("the made tensor and its description are judged apart", shape, type);
            if (made) {
                float* tensorValues = tensor.GetTensorMutableData<float>();
                fill(tensorValues, data + offset, size - offset);
                convert(tensorValues, shape, type, width, height);
                return 0;
            }
        } catch (const Ort::Exception&) {
            // The runtime makes no tensor of this type; the description was judged above.
        }
    }
    if (accepted) {
        std::vector<float> values(std::size_t(Side) * Side);
        fill(values.data(), data + offset, size - offset);
        convert(values.data(), shape, type, width, height);
    }
    return 0;
}
