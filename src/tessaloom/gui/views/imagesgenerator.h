#pragma once

#include "data/filedata.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <memory>

// One view's thumbnail and preview job on the list model's pool: decodes the
// picture once, at the largest size asked for, and encodes one JPEG blob per size.
// Holds the view weakly while it waits, so a view removed meanwhile is skipped.
// Deleted by the pool after it ran; emits from the pool thread.
class ImagesGenerator : public QObject, public QRunnable {
    Q_OBJECT
public:
    ImagesGenerator(const QList<int>& sizes, const std::shared_ptr<FileData>& file);
    ~ImagesGenerator() override;

    void run() override;
    // One blob per size, in the order of the sizes; sizes must not be empty.
    // A file that gives no picture gives the placeholder, and readError why.
    virtual QList<QByteArray> generateImages(const QString& path, const QList<int>& sizes);
    // "Cannot read view <path>: <reason>" after the last generateImages that gave no picture.
    const QString& readError() const { return m_readError; }

signals:
    void imagesGenerated(const QList<QByteArray>& blobs, const QString& readError,
                         const std::shared_ptr<FileData>& file);

private:
    QString m_readError;
    QList<int> m_sizes;
    std::weak_ptr<FileData> m_file;
};
