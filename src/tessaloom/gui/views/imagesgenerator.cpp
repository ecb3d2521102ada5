#include "tessaloom/gui/views/imagesgenerator.h"

#include "common/imageutils.h"
#include "data/filedata.h"
#include "viewdecoder/viewdecoder.h"

#include <algorithm>

ImagesGenerator::ImagesGenerator(const QList<int>& sizes, const std::shared_ptr<FileData>& file)
    : m_sizes(sizes)
    , m_file(file) {}

ImagesGenerator::~ImagesGenerator() = default;

void ImagesGenerator::run() {
    const std::shared_ptr<FileData> file = m_file.lock();
    if (!file)
        return;
    // The strong reference travels with the signal until the result is stored.
    const QList<QByteArray> blobs = generateImages(file->filePath(), m_sizes);
    emit imagesGenerated(blobs, m_readError, file);
}

QList<QByteArray> ImagesGenerator::generateImages(const QString& path, const QList<int>& sizes) {
    QList<QByteArray> blobs;
    if (sizes.isEmpty())
        return blobs;
    const int largest = *std::ranges::max_element(sizes);
    QString reason;
    const QImage image = ImageUtils::loadImage(path, largest, Qt::KeepAspectRatio, &reason);
    m_readError = reason.isEmpty() ? QString() : ViewDecoder::message(path, reason);
    for (int size : sizes) {
        if (size == largest)
            blobs.append(ImageUtils::imageToBlob(image));
        else
            blobs.append(ImageUtils::imageToBlob(
                image.isNull() ? image
                               : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return blobs;
}
