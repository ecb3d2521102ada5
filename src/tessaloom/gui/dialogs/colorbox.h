#pragma once

#include <QColor>
#include <QWidget>

// A colour swatch; a click opens a colour dialog. With a frame size only a
// ring of that width is filled. GUI thread only.
class ColorBox final : public QWidget {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);

    QColor getColor() const { return m_color; }
    // Repaints and emits colorSelected, also for an unchanged colour.
    void setColor(const QColor& color);
    int getFrameSize() const { return m_frameSize; }
    // Takes effect at the next repaint.
    void setFrameSize(int frameSize) { m_frameSize = frameSize; }

signals:
    void colorSelected(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_frameSize = 0;
};
