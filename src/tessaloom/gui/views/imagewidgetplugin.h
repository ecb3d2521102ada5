#pragma once

#include "common/errorreport.h"

#include <QList>
#include <QObject>
#include <QRect>

class ImageWidget;
class QAction;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

// Base of the overlay tools drawn over an image widget. The widget that adopts a
// tool becomes its Qt parent; the tool keeps a plain pointer to it. A tool is
// painted and receives input only while enabled and valid. GUI thread only.
class ImageWidgetPlugin : public QObject {
    Q_OBJECT
public:
    explicit ImageWidgetPlugin(QObject* parent = nullptr);
    ~ImageWidgetPlugin() override;

    virtual void setImageWidget(ImageWidget* imageWidget);
    virtual bool isEnabled() const;
    // Repaints the host at once, so the change shows before the next event.
    virtual void setEnabled(bool enabled);
    virtual void repaint();
    virtual void paint(QPaintEvent* event) = 0;
    // Input handlers do nothing by default and leave the event's acceptance as it is.
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void wheelEvent(QWheelEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual QList<QAction*> getActions();
    virtual bool isValid() const = 0;
    // The messages explaining why the tool is not valid, under the tool's title.
    virtual ErrorReport getErrors() const = 0;

    // The part of the host on screen, in host pixels: where a tool places what follows
    // the visible area and where it hit-tests. A paint event's rectangle may be only a
    // repainted piece of it. The whole host while it is not shown; null without a host.
    QRect getVisibleArea() const;

protected:
    ImageWidget* m_imageWidget = nullptr;
    QList<QAction*> m_actions;

private:
    bool m_enabled = false;
};
