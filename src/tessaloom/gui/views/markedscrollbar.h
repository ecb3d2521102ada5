#pragma once

#include <QColor>
#include <QList>
#include <QScrollBar>

#include <utility>

// A scroll bar that draws coloured marks at given slider values across its
// groove. Callers repaint after changing the marks. GUI thread only.
class MarkedScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    MarkedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~MarkedScrollBar() override;

    void resetHighlights();
    void addHighlight(int value, const QColor& color);
    // The value of a row's mark, row of count rows along the range, in 64 bits.
    int valueOfRow(int row, int count) const;
    QList<std::pair<int, QColor>> highlights() const { return m_highlights; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<int, QColor>> m_highlights;
};
