#pragma once

#include "tessaloom/gui/views/imagewidget.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QWheelEvent>

#include <functional>

// An overlay tool whose validity and wheel handling a test sets; it logs its
// calls and marks each paint with a rectangle tagged by its pen width.
class FakePlugin final : public ImageWidgetPlugin {
    Q_OBJECT
public:
    FakePlugin(const QString& name, QStringList* log, int tag = 0)
        : m_name(name)
        , m_log(log)
        , m_tag(tag) {}

    void paint(QPaintEvent* event) override {
        m_log->append(m_name + ".paint");
        QPainter painter(m_imageWidget);
        painter.setPen(QPen(Qt::red, m_tag));
        painter.drawRect(event->rect().adjusted(1, 1, -1, -1));
    }
    void mousePressEvent(QMouseEvent*) override { m_log->append(m_name + ".press"); }
    void keyPressEvent(QKeyEvent*) override { m_log->append(m_name + ".key"); }
    void wheelEvent(QWheelEvent* event) override {
        m_log->append(m_name + ".wheel");
        if (acceptsWheel)
            event->accept();
    }
    bool isValid() const override { return valid; }
    ErrorReport getErrors() const override { return {{m_name + " is missing"}, m_name + " requirements"}; }
    ImageWidget* host() const { return m_imageWidget; }

    bool valid = true;
    bool acceptsWheel = false;

private:
    QString m_name;
    QStringList* m_log;
    int m_tag;
};
