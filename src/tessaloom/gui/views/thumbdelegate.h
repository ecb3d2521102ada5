#pragma once

#include "tessaloom/gui/views/abstractthumbdelegate.h"

class ThumbListView;

// Paints one item of the thumbnail strip: background by state, the thumbnail,
// the veil of a disabled view, the focus frame and the hover buttons.
class ThumbDelegate final : public AbstractThumbDelegate {
    Q_OBJECT
public:
    ThumbDelegate(ThumbListView* view, QObject* parent = nullptr);
    ~ThumbDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ThumbListView* m_view;
};
