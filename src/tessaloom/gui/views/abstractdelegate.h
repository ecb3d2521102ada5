#pragma once

#include <QStyledItemDelegate>

class QFont;
class QPainter;

// Base of the strip delegates: the fixed item size, the veil over a disabled
// image and the file name under the image. The image rectangles passed in give
// the drawn image's size; its place follows from the item. GUI thread only.
class AbstractDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ITEM_WIDTH = 90;

    explicit AbstractDelegate(QObject* parent = nullptr);
    ~AbstractDelegate() override;

    void setTextEnabled(bool enabled) { m_textEnabled = enabled; }
    bool textEnabled() const { return m_textEnabled; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint() const;

    void drawOverlay(QPainter* painter, const QRect& itemRect, const QRect& imageRect, bool enabled) const;
    void drawText(QPainter* painter, const QRect& itemRect, const QRect& imageRect, const QFont& font,
                  const QString& text) const;

    // Where an image of the given size sits: centred in the square at the item's top.
    static QRect imageArea(const QRect& itemRect, const QSize& imageSize);

private:
    QSize m_sizeHint() const;

    bool m_textEnabled = false;
};
