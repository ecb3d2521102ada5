#include "tessaloom/gui/views/anaglyphlistviewmediator.h"

#include "data/filedata.h"
#include "tessaloom/gui/views/anaglyphimagecontainer.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"

AnaglyphListViewMediator::AnaglyphListViewMediator(ImageListViewModel* model, const AnaglyphListView* view,
                                                   AnaglyphImageContainer* container, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
    , m_container(container) {
    connect(m_model, &ImageListViewModel::dataChanged, this, &AnaglyphListViewMediator::dataChanged);
    connect(m_view, &AnaglyphListView::leftIndexChanged, this,
            &AnaglyphListViewMediator::itemLeftSelectionChanged);
    connect(m_view, &AnaglyphListView::rightIndexChanged, this,
            &AnaglyphListViewMediator::itemRightSelectionChanged);
}

AnaglyphListViewMediator::~AnaglyphListViewMediator() = default;

void AnaglyphListViewMediator::itemLeftSelectionChanged(const QModelIndex& index) { pick(Eye::Left, index); }

void AnaglyphListViewMediator::itemRightSelectionChanged(const QModelIndex& index) {
    pick(Eye::Right, index);
}

void AnaglyphListViewMediator::pick(Eye eye, const QModelIndex& index) {
    if (!index.isValid()) {
        m_container->reset();
        return;
    }
    const std::shared_ptr<FileData> item = m_model->itemFromIndex(index);
    (eye == Eye::Left ? m_leftFileId : m_rightFileId) = item->id();
    // A view still waiting for its picture reaches the preview through dataChanged.
    if (!item->isThumbnailGenerated())
        return;
    if (eye == Eye::Left)
        m_container->setLeftImageBlob(item->image());
    else
        m_container->setRightImageBlob(item->image());
}

void AnaglyphListViewMediator::dataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                           const QList<int>& roles) {
    if (!topLeft.isValid() || !roles.contains(FileData::ImageRole))
        return;
    const std::shared_ptr<FileData> item = m_model->itemFromIndex(topLeft);
    if (item->id() == m_leftFileId)
        m_container->setLeftImageBlob(item->image());
    if (item->id() == m_rightFileId)
        m_container->setRightImageBlob(item->image());
}
