/*
 * Serves views from a list of files, either as library images or as plain 16-bit pixels, with the
 * same quarter turn and colour space on both paths. Files are read anew on each request; nothing
 * is cached.
 */
#include "interlacer/fileimageprovider.h"

#include <QCoreApplication>

#include <algorithm>

FileImageProvider::FileImageProvider(QList<QString> files, Rotation rotation, ColourProfile space)
    : m_files(std::move(files))
    , m_rotation(rotation)
    , m_space(std::move(space)) {}

std::uint16_t FileImageProvider::getNumberOfImages() const {
    return static_cast<std::uint16_t>(std::min<qsizetype>(m_files.size(), MaximumImages));
}

std::unique_ptr<Image> FileImageProvider::getImage(std::uint16_t index) const {
    auto image = std::make_unique<Image>();
    // An index past the list gives an empty image, as a failed load does; neither is rotated.
    if (index >= m_files.size() || !image->load(m_files[index], m_space))
        return image;
    if (m_rotation == Clockwise)
        image->rotate(90.0);
    else if (m_rotation == CounterClockwise)
        image->rotate(-90.0);
    return image;
}

std::optional<std::expected<ViewDecoder::Rgb16, QString>>
FileImageProvider::decodeView(std::uint16_t index, const ViewDecoder::Reserve& reserve) const {
    if (index >= m_files.size())
        return std::unexpected(
            QCoreApplication::translate("FileImageProvider", "there is no view %1").arg(index + 1));
    // The decoder counts clockwise quarters, so counter-clockwise is three of them, matching the
    // -90 degrees in getImage().
    const int turns = m_rotation == Clockwise ? 1 : m_rotation == CounterClockwise ? 3 : 0;
    return ViewDecoder::readRgb16(m_files[index], reserve, turns, m_space);
}

// Beyond the list the base class supplies the name.
QString FileImageProvider::getImageName(std::uint16_t index) const {
    return index < m_files.size() ? m_files[index] : ImageProvider::getImageName(index);
}
