#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

class AnaglyphImageContainer;
class AnaglyphListView;
class ImageListViewModel;

// Sends the views picked for the left and right eye in the anaglyph strip to the
// anaglyph preview, again whenever their pictures change. Remembers the picks by
// view id; the joined objects are not owned. GUI thread only.
class AnaglyphListViewMediator final : public QObject {
    Q_OBJECT
public:
    AnaglyphListViewMediator(ImageListViewModel* model, const AnaglyphListView* view,
                             AnaglyphImageContainer* container, QObject* parent = nullptr);
    ~AnaglyphListViewMediator() override;

    void itemLeftSelectionChanged(const QModelIndex& index);
    void itemRightSelectionChanged(const QModelIndex& index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    int leftFileId() const { return m_leftFileId; }
    int rightFileId() const { return m_rightFileId; }

private:
    enum class Eye { Left, Right };
    void pick(Eye eye, const QModelIndex& index);

    ImageListViewModel* m_model;
    const AnaglyphListView* m_view;
    AnaglyphImageContainer* m_container;
    // 0 names no view: ids start at 1.
    int m_leftFileId = 0;
    int m_rightFileId = 0;
};
