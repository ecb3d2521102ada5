#pragma once

#include "common/imageutils.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

namespace viewfixtures {

inline QImage filled(const QSize& size, QColor color = Qt::darkCyan) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Four coloured quarters: red, blue / green, yellow.
inline QImage quarters(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::blue);
    painter.fillRect(0, h, w, size.height() - h, Qt::green);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// Gives the record a name and thumbnail and preview blobs of a plain picture.
inline void describe(FileData& file, const QString& name, QColor color = Qt::darkCyan,
                     QSize thumbnail = QSize(80, 60)) {
    file.setFileName(name);
    file.setFilePath("/views/" + name);
    file.setThumbnail(ImageUtils::imageToBlob(filled(thumbnail, color)));
    file.setImage(ImageUtils::imageToBlob(filled(thumbnail * 4, color)));
    file.setThumbnailGenerated(true);
}

// A view named name whose thumbnail and preview blobs show a plain picture.
inline std::shared_ptr<FileData> view(const QString& name, QColor color = Qt::darkCyan,
                                      QSize thumbnail = QSize(80, 60)) {
    auto file = std::make_shared<FileData>();
    file->setFileName(name);
    file->setFilePath("/views/" + name);
    file->setThumbnail(ImageUtils::imageToBlob(filled(thumbnail, color)));
    file->setImage(ImageUtils::imageToBlob(filled(thumbnail * 4, color)));
    file->setThumbnailGenerated(true);
    return file;
}

// Views named A, B, C, ... for a string such as "ABCDEF"; a lower-case letter is disabled.
inline std::shared_ptr<FilesData> views(const QString& letters) {
    auto files = std::make_shared<FilesData>();
    // Described once in the list, so that nothing stays queued for a first announcement.
    for (const QChar letter : letters) {
        files->append(std::make_shared<FileData>());
        const auto& file = files->item(static_cast<int>(files->size() - 1));
        describe(*file, QString(letter.toUpper()));
        file->setEnabled(letter.isUpper());
    }
    return files;
}

inline QString lettersOf(const FilesData& files) {
    QString letters;
    for (const auto& file : files)
        letters += file->isEnabled() ? file->fileName().toUpper() : file->fileName().toLower();
    return letters;
}

// A print the page preview accepts: width x height inches, margins inside the page.
inline std::shared_ptr<PrintData> print(const QString& width, const QString& height,
                                        const QString& marginWidth, const QString& marginHeight) {
    auto data = std::make_shared<PrintData>();
    data->setWidth(width);
    data->setHeight(height);
    data->setMarginWidth(marginWidth);
    data->setMarginHeight(marginHeight);
    data->image()->files()->append(view("a.png"));
    return data;
}

} // namespace viewfixtures
