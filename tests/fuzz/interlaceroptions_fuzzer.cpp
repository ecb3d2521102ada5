// Arbitrary argument lists through the command-line interlacer's option
// parsing and checks (no job runs): each must end in a sound payload or in one
// of the interlacer's own messages.
//
// The input is the argument list, arguments separated by NUL bytes. Slashes
// become underscores, so every path stays inside the scratch folder the
// target works in (which holds a "views" folder with one view, a file
// "old.png" and a folder "folder.png").

#include "tessaloom/commandline/interlaceroptions.h"
#include "interlacer/interlacerworkerpayload.h"
#include "fuzzscratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QDir folder;

[[noreturn]] void fault(const char* what, const QStringList& arguments, const QString& detail = {}) {
    std::fprintf(stderr, "interlaceroptions_fuzzer: %s %s\n  arguments: [%s]\n", what, qPrintable(detail),
                 qPrintable(arguments.join("] [")));
    std::abort();
}

// The interlacer's messages, and the parser's.
const QRegularExpression& knownMessage() {
    static const QRegularExpression pattern(
        "^(?:"
        "(?:Input directory|Output file|Optical pitch|Mechanical pitch|Horizontal resolution|Vertical "
        "resolution|Lens orientation|Width|Height|Margins position|Transition speed) is mandatory\\.|"
        "(?:Optical pitch|Mechanical pitch|Horizontal resolution|Vertical "
        "resolution|Width|Height|Rows|Columns|"
        "Margin left/right|Margin top/bottom|Side images to blend) is not a number\\.|"
        "(?:Optical pitch|Mechanical pitch|Horizontal resolution|Vertical "
        "resolution|Width|Height|Rows|Columns|"
        "Side images to blend) must be between [0-9.]+ and [0-9.]+\\.|"
        "Input directory does not exist or is not a directory\\.|Input directory does not contain images\\.|"
        "Input directory contains more than 65535 images\\.|"
        "Output file already exists\\.|Output file is a directory\\.|Cannot create output directory\\.|"
        "Output file is not a regular file\\.|Output file is one of the input images\\.|"
        "Cannot create output file\\.|Cannot remove the probe output file\\.|"
        "Lest orientation must be either \"vertical\" or \"horizontal\"\\.|"
        "Margins position must be either \"inside\" or \"outside\"\\.|"
        "Mechanical pitch must be greater than optical pitch\\.|"
        "Transition speed must be a number from 0 to 10\\.|"
        "Margin (?:left/right|top/bottom) must not be negative\\.|Margins leave no room for the image\\.|"
        "Unknown options?:? .*|Missing value after '.*'\\.|Unexpected value after '.*'\\."
        ")$",
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// PCRE refuses text that is not valid UTF-16: a half of a surrogate pair is
// matched as the replacement character, which the pattern names nowhere.
QString matchable(const QString& text) {
    QString copy = text;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy[i].isHighSurrogate() && i + 1 < copy.size() && copy[i + 1].isLowSurrogate())
            ++i;
        else if (copy[i].isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

void checkPayload(const InterlacerWorkerPayload& payload, const QStringList& arguments) {
    if (payload.inputFiles().isEmpty())
        fault("a payload without views", arguments);
    // Every name that looks like a view is one (the job refuses those that are no regular file).
    for (const QString& file : payload.inputFiles()) {
        const QFileInfo view(file);
        if (!view.exists() && !view.isSymLink())
            fault("a view that is not there:", arguments, file);
    }
    for (const QString& file : payload.inputFiles()) {
        if (QFileInfo(file) == QFileInfo(payload.outputFile()))
            fault("an output that is one of the views:", arguments, file);
    }
    if (payload.outputFile().isEmpty() || QFileInfo(payload.outputFile()).isDir())
        fault("an output that is no file:", arguments, payload.outputFile());
    const struct {
        const char* name;
        double value;
    } sizes[] = {{"cell size", payload.cellSize()},
                 {"horizontal resolution", payload.horizontalResolution()},
                 {"vertical resolution", payload.verticalResolution()},
                 {"total width", payload.totalWidth()},
                 {"total height", payload.totalHeight()}};
    for (const auto& size : sizes) {
        if (!positiveFinite(size.value))
            fault("a payload size that is not a positive number:", arguments,
                  QString("%1 = %2").arg(size.name).arg(size.value));
    }
    for (const double margin : {payload.requestedMarginWidth(), payload.requestedMarginHeight()}) {
        if (!std::isfinite(margin) || margin < 0)
            fault("a payload margin that is not a number of inches:", arguments, QString::number(margin));
    }
    if (payload.rows() < 1 || payload.rows() > 10 || payload.cols() < 1 || payload.cols() > 10)
        fault("a copy count out of range", arguments);
    if (payload.cols() != 1) {
        if (!payload.lensSize() || !positiveFinite(*payload.lensSize()) ||
            *payload.lensSize() >= payload.cellSize())
            fault("several columns without a lens smaller than the cell", arguments);
    }
    if (payload.lensOrientation() != 0 && payload.lensOrientation() != 1)
        fault("an unknown lens orientation", arguments);
    if (!(payload.transitionWeight() >= 0 && payload.transitionWeight() <= 1))
        fault("a transition weight outside 0 to 1:", arguments, QString::number(payload.transitionWeight()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    folder.setPath(FuzzScratch::path() + "/interlaceroptions");
    if (FuzzScratch::path().isEmpty() || !folder.mkpath("views") || !QDir(folder.path()).mkpath("folder.png"))
        return 1;
    QImage view(4, 4, QImage::Format_RGB32);
    view.fill(Qt::gray);
    if (!view.save(folder.filePath("views/a.png")) || !view.save(folder.filePath("old.png")))
        return 1;
    return QDir::setCurrent(folder.path()) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments{"tessaloom"};
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bytes.replace('/', '_');
    for (const QByteArray& argument : bytes.split('\0'))
        arguments << QString::fromUtf8(argument);

    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    InterlacerOptions options;
    const std::expected<InterlacerWorkerPayload, QString> result = options.check(arguments);
    if (result) {
        checkPayload(*result, arguments);
    } else if (!knownMessage().match(matchable(result.error())).hasMatch()) {
        fault("an unknown message:", arguments, result.error());
    } else if (matchable(result.error()) != result.error()) {
        fault("a message with half a character, which no encoding writes:", arguments, result.error());
    }
    // The output probe leaves nothing behind; only a missing output folder may appear.
    const QStringList after = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : after) {
        if (!before.contains(name) && !QFileInfo(folder.filePath(name)).isDir())
            fault("the checks left a file:", arguments, name);
    }
    // Folders the probe made would change later inputs' outcome.
    for (const QString& name : after) {
        if (!before.contains(name))
            QDir(folder.filePath(name)).removeRecursively();
    }
    return 0;
}
