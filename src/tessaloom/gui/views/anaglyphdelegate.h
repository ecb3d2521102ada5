#pragma once

#include "tessaloom/gui/views/abstractdelegate.h"

class AnaglyphListView;

// Paints one item of the anaglyph strip: the halves coloured for the picks and
// the hover, the thumbnail and the veil of a disabled view.
class AnaglyphDelegate final : public AbstractDelegate {
    Q_OBJECT
public:
    AnaglyphDelegate(AnaglyphListView* view, QObject* parent = nullptr);
    ~AnaglyphDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    AnaglyphListView* m_view;
};
