#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryDir;

// Frames of one video waiting as PNG files (tmp_000.png, tmp_001.png, ...) in a
// temporary folder of their own until the encoder runs, so a long video needs
// little memory. The folder and its files are removed with the store.
// Used from the encoder's thread only.
class FrameStore final {
public:
    // A blank template gives a folder in the system's temporary location; otherwise
    // the folder is the template followed by six random characters.
    FrameStore(const QString& tmpDirTemplate, QSize frameSize, const QString& logPrefix);
    ~FrameStore();

    bool isValid() const;
    QString errorString() const;
    QString path() const;

    // Forgets the stored frames; numbering starts again at 000.
    void clear();
    // Saves the frame at the store's size; a null frame or a failed save is logged and not stored.
    bool store(const QImage& frame);
    const QList<QString>& paths() const { return m_paths; }
    // The stored paths, followed by the same paths in reverse order when asked.
    QList<QString> encodingOrder(bool backAndForth) const;
    // Reads a stored frame back as RGB888 of the store's size; null (logged) when unreadable.
    QImage load(const QString& path) const;

    // The image in RGB888 at exactly `size`, scaled when it has another size.
    static QImage fitted(const QImage& image, QSize size);

private:
    std::unique_ptr<QTemporaryDir> m_tmpDir;
    QString m_template;
    QSize m_frameSize;
    QByteArray m_logPrefix;
    QList<QString> m_paths;
    std::uint32_t m_frameCounter = 0;
};
