#include "tessaloom/gui/overlays/anaglyphlistdepthtoolmediator.h"

#include "data/filedata.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"

AnaglyphListDepthToolMediator::AnaglyphListDepthToolMediator(ImageListViewModel* model, AnaglyphListView* view,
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
