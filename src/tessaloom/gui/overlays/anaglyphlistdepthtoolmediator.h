#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

class AnaglyphListView;
class DepthToolPlugin;
class ImageListViewModel;

// Feeds the depth tool the rows the anaglyph strip picked for each eye, and repaints
// it when a view is switched on or off: the cameras move with the number of disabled
// views. Owns none of the three; GUI thread only.
class AnaglyphListDepthToolMediator final : public QObject {
    Q_OBJECT
public:
    AnaglyphListDepthToolMediator(ImageListViewModel* model, AnaglyphListView* view, DepthToolPlugin* depthTool,
                                  QObject* parent = nullptr);
    ~AnaglyphListDepthToolMediator() override;

    void itemLeftSelectionChanged(const QModelIndex& index);
    void itemRightSelectionChanged(const QModelIndex& index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

private:
    ImageListViewModel* m_model;
    AnaglyphListView* m_view;
    DepthToolPlugin* m_depthTool;
};
