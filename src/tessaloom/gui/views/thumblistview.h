#pragma once

#include "tessaloom/gui/views/abstractimagelistview.h"

#include <QList>

class ThumbDelegate;

// The thumbnail strip: every view of the sequence, several selectable, with a
// current item whenever the model has rows, marked on the horizontal bar.
// GUI thread only.
class ThumbListView final : public AbstractImageListView {
    Q_OBJECT
public:
    explicit ThumbListView(QWidget* parent = nullptr);
    ~ThumbListView() override;

    void setModel(ImageListViewModel* model);
    // Rows whose item rectangle meets the viewport, ascending.
    QList<int> getVisibleIndices() const;
    void updateScrollbarsHighlight() override;
    ThumbDelegate* thumbDelegate() const { return m_delegate; }

signals:
    void indexChanged(const QModelIndex& index);

protected:
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    ThumbDelegate* m_delegate = nullptr;
};
