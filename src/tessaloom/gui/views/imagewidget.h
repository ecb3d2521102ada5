#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>

class ImageFilter;
class ImageWidgetPlugin;

// The label that shows a preview's pixmap, with the overlay tools painted over
// it in add order and fed its input. An invalid filter or tool is replaced by a
// box with its requirement messages. Owns its tools (Qt children); the filter
// is not owned. GUI thread only.
class ImageWidget : public QLabel {
    Q_OBJECT
public:
    explicit ImageWidget(QWidget* parent = nullptr);
    ~ImageWidget() override;

    void addPlugin(ImageWidgetPlugin* plugin);
    QList<ImageWidgetPlugin*> getPlugins() const;
    void setFilter(ImageFilter* filter);
    ImageFilter* getFilter() const;
    // Rectangle of the last paint event; null before the first one.
    QRect getViewport() const;

    // Paints the box centred in the rectangle; only from within paintEvent.
    void showErrors(const QString& title, const QList<QString>& messages, const QRect& rect);

    // Cleared by a tool while it drags a handle, so that the preview does not pan.
    bool panningAllowed = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename Event>
    void forward(void (ImageWidgetPlugin::*handler)(Event*), Event* event);

    QRect m_viewport;
    QList<ImageWidgetPlugin*> m_plugins;
    ImageFilter* m_filter = nullptr;
};
