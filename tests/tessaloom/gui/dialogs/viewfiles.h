#pragma once

#include "data/filesdata.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Picture files on disk and the file records that name them.
class ViewFiles final {
public:
    // A PNG of that size, filled with one colour; returns its path.
    QString picture(const QString& name, QSize size) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(0xff336699);
        const QString path = m_folder.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    static std::shared_ptr<FileData> record(const QString& path, bool enabled = true) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(path);
        file->setEnabled(enabled);
        return file;
    }

    // count records of one picture, the first `disabled` of them disabled.
    std::shared_ptr<FilesData> list(int count, QSize size = QSize(800, 600), int disabled = 0) const {
        const QString path = picture("view.png", size);
        auto files = std::make_shared<FilesData>();
        for (int i = 0; i < count; ++i)
            files->append(record(path, i >= disabled));
        return files;
    }

private:
    QTemporaryDir m_folder;
};
