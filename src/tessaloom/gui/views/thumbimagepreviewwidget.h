#pragma once

#include "tessaloom/gui/views/imagecontainer.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QList>

class QAction;

// The large preview of the strip's current view, fed with encoded pictures. Decodes
// on the global thread pool, one decode at a time: blobs that arrive meanwhile are
// folded into one follow-up decode of the latest. Keeps an ordered list of extra
// toolbar actions (not owned). GUI thread only.
class ThumbImagePreviewWidget final : public ImagePreviewWidget, public ImageContainer {
    Q_OBJECT
public:
    explicit ThumbImagePreviewWidget(QWidget* parent = nullptr);
    ~ThumbImagePreviewWidget() override;

    void setImageBlob(const QByteArray& blob) override;
    // The view empties once the (empty) decode is through.
    void reset() override;
    QByteArray getImageBlob() const { return m_imageBlob; }

    QList<QAction*> actions() const override;
    // Kept for the composite preview's toolbar, not added to the widget itself.
    void addAction(QAction* action);

    static QImage generatePreviewImage(const QByteArray& blob);

signals:
    void imageBlobChanged(const QByteArray& blob);

public slots:
    void imageGenerated();

private:
    void generateImage();

    QList<QAction*> m_actions;
    QByteArray m_imageBlob;
    QFutureWatcher<QImage> m_watcher;
    bool m_updateRequired = false;
};
