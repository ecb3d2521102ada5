#pragma once

#include <QList>
#include <QString>

#include <utility>

// Writes tiny ONNX models with the depth model's interface (and broken variants
// of it) through python3-onnx, so that no model file lives in the tree.
class TestModels final {
public:
    // Kinds: "good" (depth = red channel), "dynamic", "all-dynamic",
    // "one-channel", "input-3d", "two-inputs", "two-outputs", "output-4d",
    // "wrong-size", "small-output", "half-output".
    static bool write(const QString& kind, const QString& path);
    // Several models in one run of the generator: (kind, path) pairs.
    static bool write(const QList<std::pair<QString, QString>>& kindsAndPaths);
};
