#include "video/framestore.h"

#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>

namespace {
QByteArray sizeText(QSize size) {
    return QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
}
} // namespace

FrameStore::FrameStore(const QString& tmpDirTemplate, QSize frameSize, const QString& logPrefix)
    : m_tmpDir(tmpDirTemplate.trimmed().isEmpty() ? std::make_unique<QTemporaryDir>()
                                                  : std::make_unique<QTemporaryDir>(tmpDirTemplate))
    , m_template(tmpDirTemplate)
    , m_frameSize(frameSize)
    , m_logPrefix(logPrefix.toUtf8()) {}

FrameStore::~FrameStore() = default;

bool FrameStore::isValid() const { return m_tmpDir->isValid(); }

QString FrameStore::errorString() const {
    return QStringLiteral("%1 (%2)").arg(m_template.trimmed().isEmpty() ? QDir::tempPath() : m_template,
                                         m_tmpDir->errorString());
}

QString FrameStore::path() const { return m_tmpDir->path(); }

void FrameStore::clear() {
    m_paths.clear();
    m_frameCounter = 0;
}

bool FrameStore::store(const QImage& frame) {
    if (!isValid()) {
        // Without the folder the names would fall into the file-system root.
        qWarning() << m_logPrefix.constData() << "Skipping frame - no temporary folder";
        return false;
    }
    if (frame.isNull()) {
        qWarning() << m_logPrefix.constData() << "Skipping null frame";
        return false;
    }
    const QString path =
        QStringLiteral("%1/tmp_%2.png")
            .arg(m_tmpDir->path(), QStringLiteral("%1").arg(m_frameCounter, 3, 10, QChar('0')));
    if (frame.size() != m_frameSize)
        qWarning() << m_logPrefix.constData() << "Scaling frame of" << sizeText(frame.size()).constData()
                   << "to" << sizeText(m_frameSize).constData();
    if (!fitted(frame, m_frameSize).save(path, "PNG")) {
        qWarning() << m_logPrefix.constData() << "Failed to save frame:" << path;
        return false;
    }
    m_paths.append(path);
    ++m_frameCounter;
    return true;
}

QList<QString> FrameStore::encodingOrder(bool backAndForth) const {
    QList<QString> order = m_paths;
    if (backAndForth)
        std::copy(m_paths.crbegin(), m_paths.crend(), std::back_inserter(order));
    return order;
}

QImage FrameStore::load(const QString& path) const {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << m_logPrefix.constData() << "Skipping unreadable frame:" << path << reader.errorString();
        return {};
    }
    return fitted(image, m_frameSize);
}

QImage FrameStore::fitted(const QImage& image, QSize size) {
    if (image.isNull())
        return {};
    const QImage sized =
        image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return sized.convertToFormat(QImage::Format_RGB888);
}
