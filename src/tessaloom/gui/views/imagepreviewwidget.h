#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

class ImageFilter;
class ImageWidget;
class ImageWidgetPlugin;
class QAction;
class QScrollArea;
class QScrollBar;
class QToolBar;
class QVBoxLayout;

// The picture viewer: one image, optionally passed through a filter, in an image
// widget inside a scroll area, with zoom steps, fit, actual size, wheel zoom
// about the cursor and drag-to-pan. Owns its children; the filter is not owned.
// GUI thread only.
class ImagePreviewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double MAX_SCALE = 2.0;
    static constexpr double ZOOM_IN_FACTOR = 1.25;
    static constexpr double ZOOM_OUT_FACTOR = 0.8;

    explicit ImagePreviewWidget(QWidget* parent = nullptr);
    ~ImagePreviewWidget() override;

    virtual void setImage(const QImage& image);
    virtual void resetImage();
    // Extra toolbar actions; none here.
    virtual QList<QAction*> actions() const;

    // Shows an already scaled copy unchanged; no filter is applied.
    void setPreScaledImage(const QImage& image, const QImage& scaledImage);
    void updateView();

    void fit();
    void maximize();
    void zoomIn();
    void zoomOut();
    // Zooms so that the image point under the viewport point stays there.
    void scaleImageAtPoint(double factor, const QPointF& point);
    void scaleImage(double factor);

    bool isZoomInActionEnabled() const { return m_zoomInActionEnabled; }
    bool isZoomOutActionEnabled() const { return m_zoomOutActionEnabled; }
    bool isFitActionEnabled() const { return m_fitActionEnabled; }
    bool isMaximizeActionEnabled() const { return m_maximizeActionEnabled; }
    double currentScale() const { return m_scale; }
    bool isFitToWindow() const { return m_fitToWindow; }

    void setFilter(ImageFilter* filter);
    ImageFilter* getFilter() const;
    void addPlugin(ImageWidgetPlugin* plugin);
    QList<ImageWidgetPlugin*> getPlugins() const;
    QToolBar* addToolBar();

    QScrollBar* horizontalScrollBar() const;
    QScrollBar* verticalScrollBar() const;
    ImageWidget* imageWidget() const { return m_imageWidget; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

    void repaintViewport();
    // The rectangle is in preview coordinates; only its visible part is repainted.
    void repaintViewport(const QRect& rect);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void viewUpdated();
    void aboutToWheelZoom(double factor, QPointF position);
    void wheelZoomed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void transformImage();

private:
    void updateActionStates(bool hasImage);
    bool handleImageWidgetEvent(QEvent* event);
    QPointF centredOffset(double scale) const;

    ImageWidget* m_imageWidget = nullptr;
    ImageFilter* m_filter = nullptr;
    QImage m_originalImage;
    QImage m_transformedImage;
    QVBoxLayout* m_layout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    double m_minScale = 0.0;
    double m_scale = 1.0;
    bool m_fitToWindow = true;
    bool m_zoomInActionEnabled = false;
    bool m_zoomOutActionEnabled = false;
    bool m_fitActionEnabled = false;
    bool m_maximizeActionEnabled = false;
    bool m_mousePressed = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_horizontalScrollStart = 0;
    int m_verticalScrollStart = 0;
};
