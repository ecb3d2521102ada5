/*
 * Builds small ONNX models by running an embedded Python script in a child process. The C++ side
 * passes kind and path pairs as arguments, and the script builds, checks and saves one model for
 * each pair, so a single interpreter start can serve several models. Failure comes back as false,
 * with the script's error output in the log.
 */
#include "depth/testmodels.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace {
// The default graph gathers index 0 on axis 1. The index is a scalar, so that axis disappears: 1 x
// 3 x 518 x 518 becomes 1 x 518 x 518 and holds the first channel. The other kinds change the
// number, rank, size or type of inputs and outputs; "small-output", for example, averages 2 x 2
// blocks first, so 518 / 2 = 259. An unknown kind ends the script with an error, and pairs after
// it are not written.
const char* GENERATOR = R"PY(
import sys
import onnx
from onnx import TensorProto, helper

FULL_IN = [1, 3, 518, 518]
FULL_OUT = [1, 518, 518]

def tensor(name, shape, element=TensorProto.FLOAT):
    return helper.make_tensor_value_info(name, element, shape)

def red(source, target):
    return helper.make_node("Gather", [source, "zero"], [target], axis=1)

def build(kind, path):
    zero = helper.make_tensor("zero", TensorProto.INT64, [], [0])
    one = helper.make_tensor("one", TensorProto.INT64, [1], [1])
    inits = [zero]
    nodes = [red("x", "y")]
    inputs = [tensor("x", FULL_IN)]
    outputs = [tensor("y", FULL_OUT)]

    if kind == "good":
        pass
    elif kind == "dynamic":
        inputs = [tensor("x", ["N", 3, "H", "W"])]
        outputs = [tensor("y", ["N", "H", "W"])]
    elif kind == "all-dynamic":
        inputs = [tensor("x", ["a", "b", "c", "d"])]
        outputs = [tensor("y", ["a", "c", "d"])]
    elif kind == "one-channel":
        inputs = [tensor("x", [1, 1, 518, 518])]
        nodes = [helper.make_node("Squeeze", ["x", "one"], ["y"])]
        inits = [one]
    elif kind == "input-3d":
        inputs = [tensor("x", [1, 3, 518])]
        outputs = [tensor("y", [1, 3, 518])]
        nodes = [helper.make_node("Identity", ["x"], ["y"])]
        inits = []
    elif kind == "two-inputs":
        inputs = [tensor("a", FULL_IN), tensor("b", FULL_IN)]
        nodes = [helper.make_node("Add", ["a", "b"], ["x"]), red("x", "y")]
    elif kind == "two-outputs":
        outputs = [tensor("y", FULL_OUT), tensor("y2", FULL_OUT)]
        nodes = [red("x", "y"), helper.make_node("Identity", ["y"], ["y2"])]
    elif kind == "output-4d":
        outputs = [tensor("y", [1, 1, 518, 518])]
        nodes = [helper.make_node("ReduceMean", ["x"], ["y"], axes=[1], keepdims=1)]
        inits = []
    elif kind == "wrong-size":
        inputs = [tensor("x", [1, 3, 256, 256])]
        outputs = [tensor("y", [1, 256, 256])]
    elif kind == "small-output":
        outputs = [tensor("y", [1, 259, 259])]
        nodes = [helper.make_node("AveragePool", ["x"], ["p"], kernel_shape=[2, 2], strides=[2, 2]), red("p", "y")]
    elif kind == "half-output":
        outputs = [tensor("y", FULL_OUT, TensorProto.FLOAT16)]
        nodes = [red("x", "r"), helper.make_node("Cast", ["r"], ["y"], to=TensorProto.FLOAT16)]
    else:
        sys.exit("unknown model kind " + kind)

    graph = helper.make_graph(nodes, kind, inputs, outputs, inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, path)

args = sys.argv[1:]
for i in range(0, len(args), 2):
    build(args[i], args[i + 1])
)PY";
} // namespace

bool TestModels::write(const QString& kind, const QString& path) { return write({{kind, path}}); }

bool TestModels::write(const QList<std::pair<QString, QString>>& kindsAndPaths) {
    // After "-c" and the script text, Python hands the remaining arguments to sys.argv[1:], which
    // the script reads two at a time.
    QStringList arguments{"-c", GENERATOR};
    for (const auto& [kind, path] : kindsAndPaths)
        arguments << kind << path;
    QProcess python;
    python.start("python3", arguments);
    // The order of the tests matters: waitForFinished() is false when python3 cannot start or
    // takes longer than 60 seconds, and the exit code means something only after a normal exit.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        qWarning().noquote() << "TestModels:" << python.readAllStandardError();
        return false;
    }
    return true;
}
