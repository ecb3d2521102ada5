#pragma once

#include "tessaloom/gui/views/abstractdelegate.h"

#include <QString>

// Strip delegate with three buttons over the item under the mouse: toggle
// enabled, duplicate and delete (after a question). Paints only the buttons;
// subclasses paint the item first. GUI thread only.
class AbstractThumbDelegate : public AbstractDelegate {
    Q_OBJECT
public:
    enum Alignment {
        ImageTopLeft = 0,
        ImageTopRight = 1,
        ImageBottomLeft = 2,
        ImageBottomRight = 3,
        ItemTopLeft = 4,
        ItemTopRight = 5,
        ItemBottomLeft = 6,
        ItemBottomRight = 7,
    };

    static const QString DISABLE_ACTION_ICON_NAME;
    static const QString ENABLE_ACTION_ICON_NAME;
    static const QString ADD_ACTION_ICON_NAME;
    static const QString DELETE_ACTION_ICON_NAME;
    static constexpr int BUTTON_ICON_SIZE = 18;

    explicit AbstractThumbDelegate(QObject* parent = nullptr);
    ~AbstractThumbDelegate() override;

    // A 22 x 22 button box at that corner of the image (or of the item, for the bottom ones).
    QRect rect(const QRect& itemRect, const QRect& imageRect, Alignment alignment) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    struct Buttons {
        QRect toggle;
        QRect duplicate;
        QRect remove;
    };
    // The three boxes over an item, with the thumbnail square thumbSize wide at (x + 5, y + 5).
    Buttons buttons(const QRect& itemRect, int thumbSize) const;

private:
    static QPixmap buttonPixmap(const QString& iconName);
};
