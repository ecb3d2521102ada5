#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

class AnaglyphListView;
class DepthToolPlugin;
class ImageListViewModel;

// Feeds the depth tool the rows the anaglyph strip picked for each eye, also after
// edits of the sequence have moved the picked views, and repaints
// it when a view is switched on or off: the cameras move with the number of disabled
// views. Owns none of the three; GUI thread only.
class AnaglyphListDepthToolMediator final : public QObject {
    Q_OBJECT
public:
    AnaglyphListDepthToolMediator(ImageListViewModel* model, AnaglyphListView* view,
                                  DepthToolPlugin* depthTool, QObject* parent = nullptr);
    ~AnaglyphListDepthToolMediator() override;

    void itemLeftSelectionChanged(const QModelIndex& index);
    void itemRightSelectionChanged(const QModelIndex& index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

private:
    // Hands the tool the rows of the strip's picks as they stand now.
    void followPicks();

    ImageListViewModel* m_model;
    AnaglyphListView* m_view;
    DepthToolPlugin* m_depthTool;
};
