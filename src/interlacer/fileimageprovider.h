#pragma once

#include "interlacer/imageprovider.h"

#include "viewdecoder/colour/colourprofile.h"

#include <QList>
#include <QString>

// Views read from image files into one colour space, optionally turned by a
// quarter.
class FileImageProvider : public ImageProvider {
public:
    enum Rotation { None = 0, Clockwise = 1, CounterClockwise = 2 };

    // space: the colours every view is read into; null is sRGB.
    FileImageProvider(QList<QString> files, Rotation rotation, ColourProfile space = {});

    std::uint16_t getNumberOfImages() const override;
    // A file that cannot be read gives an empty image (the failure is logged).
    std::unique_ptr<Image> getImage(std::uint16_t index) const override;
    // Decoded by the view decoder and turned as the provider turns its views.
    std::optional<std::expected<ViewDecoder::Rgb16, QString>>
    decodeView(std::uint16_t index, const ViewDecoder::Reserve& reserve) const override;
    QString getImageName(std::uint16_t index) const override;

private:
    QList<QString> m_files;
    Rotation m_rotation;
    ColourProfile m_space;
};
