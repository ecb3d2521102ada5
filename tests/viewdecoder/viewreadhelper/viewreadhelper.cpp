// Reads every view named on the command line each way the decoder offers and
// prints one line a file: the path, then the reason of each refusal or "ok",
// tab-separated, for inspect, readRgb16, readImage and a reduced readImage.
#include "viewdecoder/viewdecoder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {
template <typename T>
QString outcome(const std::expected<T, QString>& result) {
    return result ? QStringLiteral("ok") : result.error();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList paths = QCoreApplication::arguments().mid(1);
    for (const QString& path : paths) {
        const QStringList fields = {
            path, outcome(ViewDecoder::inspect(path)), outcome(ViewDecoder::readRgb16(path)),
            outcome(ViewDecoder::readImage(path)), outcome(ViewDecoder::readImage(path, QSize(16, 16)))};
        std::printf("%s\n", qPrintable(fields.join('\t')));
    }
    std::fflush(stdout);
    return 0;
}
