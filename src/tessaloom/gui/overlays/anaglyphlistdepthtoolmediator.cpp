#include "tessaloom/gui/overlays/anaglyphlistdepthtoolmediator.h"

#include "data/filedata.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"

AnaglyphListDepthToolMediator::AnaglyphListDepthToolMediator(ImageListViewModel* model,
                                                             AnaglyphListView* view,
                                                             DepthToolPlugin* depthTool, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
    , m_depthTool(depthTool) {
    connect(m_model, &ImageListViewModel::dataChanged, this, &AnaglyphListDepthToolMediator::dataChanged);
    connect(m_view, &AnaglyphListView::leftIndexChanged, this,
            &AnaglyphListDepthToolMediator::itemLeftSelectionChanged);
    connect(m_view, &AnaglyphListView::rightIndexChanged, this,
            &AnaglyphListDepthToolMediator::itemRightSelectionChanged);
    // The picks follow the edits of the sequence without telling: their rows are read again
    // once the model's rows stand (the strip's own reports come before the rows move).
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AnaglyphListDepthToolMediator::followPicks);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AnaglyphListDepthToolMediator::followPicks);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &AnaglyphListDepthToolMediator::followPicks);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &AnaglyphListDepthToolMediator::followPicks);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AnaglyphListDepthToolMediator::followPicks);
}

void AnaglyphListDepthToolMediator::followPicks() {
    itemLeftSelectionChanged(m_view->leftIndex());
    itemRightSelectionChanged(m_view->rightIndex());
}

AnaglyphListDepthToolMediator::~AnaglyphListDepthToolMediator() = default;

void AnaglyphListDepthToolMediator::itemLeftSelectionChanged(const QModelIndex& index) {
    if (index.isValid())
        m_depthTool->setLeftIndex(index.row());
}

void AnaglyphListDepthToolMediator::itemRightSelectionChanged(const QModelIndex& index) {
    if (index.isValid())
        m_depthTool->setRightIndex(index.row());
}

void AnaglyphListDepthToolMediator::dataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                                const QList<int>& roles) {
    if (topLeft.isValid() && roles.contains(FileData::EnabledRole))
        m_depthTool->repaint();
}
