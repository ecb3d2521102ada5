#include "tessaloom/gui/views/thumbimagepreviewwidget.h"

#include "common/imageutils.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

ThumbImagePreviewWidget::ThumbImagePreviewWidget(QWidget* parent)
    : ImagePreviewWidget(parent) {
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &ThumbImagePreviewWidget::imageGenerated);
}

ThumbImagePreviewWidget::~ThumbImagePreviewWidget() = default;

void ThumbImagePreviewWidget::setImageBlob(const QByteArray& blob) {
    qDebug() << "ThumbImagePreviewWidget::setImageBlob - blob size:" << blob.size()
             << "watcher running:" << m_watcher.isRunning();
    m_imageBlob = blob;
    generateImage();
    emit imageBlobChanged(m_imageBlob);
}

void ThumbImagePreviewWidget::reset() {
    qDebug() << "ThumbImagePreviewWidget::reset";
    m_imageBlob.clear();
    generateImage();
}

QList<QAction*> ThumbImagePreviewWidget::actions() const { return m_actions; }

void ThumbImagePreviewWidget::addAction(QAction* action) { m_actions.append(action); }

QImage ThumbImagePreviewWidget::generatePreviewImage(const QByteArray& blob) {
    if (blob.isEmpty())
        return {};
    return ImageUtils::blobToImage(blob);
}

void ThumbImagePreviewWidget::generateImage() {
    if (m_watcher.isRunning()) {
        // The running decode is left to finish; the latest blob follows it.
        qDebug() << "ThumbImagePreviewWidget::generateImage - watcher running, setting updateRequired";
        m_updateRequired = true;
        return;
    }
    m_updateRequired = false;
    qDebug() << "ThumbImagePreviewWidget::generateImage - starting new generation, blob size:"
             << m_imageBlob.size();
    const QByteArray blob = m_imageBlob;
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &generatePreviewImage, blob));
}

void ThumbImagePreviewWidget::imageGenerated() {
    const QImage image = m_watcher.future().resultCount() > 0 ? m_watcher.result() : QImage();
    qDebug() << "ThumbImagePreviewWidget::imageGenerated - image size:" << image.size()
             << "null:" << image.isNull() << "updateRequired:" << m_updateRequired;
    if (image.isNull())
        resetImage();
    else
        setImage(image);
    if (m_updateRequired) {
        qDebug() << "ThumbImagePreviewWidget::imageGenerated - update required, regenerating";
        generateImage();
    }
}
