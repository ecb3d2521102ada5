#include "tessaloom/gui/views/thumblistviewmediator.h"

#include "data/filedata.h"
#include "tessaloom/gui/views/imagecontainer.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"

#include <QDebug>

namespace {

int watchedRole(PreviewImageMode mode) { return FileData::ImageRole + 2 * static_cast<int>(mode); }

bool isUsable(const QModelIndex& index) { return index.row() >= 0 && index.column() >= 0 && index.model(); }

} // namespace

ThumbListViewMediator::ThumbListViewMediator(ImageListViewModel* model, const ThumbListView* view,
                                             ImageContainer* container, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
    , m_container(container) {
    connect(m_model, &ImageListViewModel::dataChanged, this, &ThumbListViewMediator::dataChanged);
    connect(m_view, &ThumbListView::indexChanged, this, &ThumbListViewMediator::itemSelectionChanged);
}

ThumbListViewMediator::~ThumbListViewMediator() = default;

void ThumbListViewMediator::setPreviewMode(PreviewImageMode mode) {
    m_previewMode = mode;
    updateDisplayForCurrentItem();
}

void ThumbListViewMediator::itemSelectionChanged(const QModelIndex& index) {
    if (isUsable(index)) {
        m_currentFile = m_model->itemFromIndex(index);
        emit currentFileChanged(m_currentFile);
        updateDisplayForCurrentItem();
        return;
    }
    m_currentFile.reset();
    m_container->reset();
    emit currentFileChanged(nullptr);
}

void ThumbListViewMediator::updateDisplayForCurrentItem() {
    if (!m_currentFile) {
        m_container->reset();
        return;
    }
    const bool ready = m_previewMode == DEPTH ? m_currentFile->isDepthThumbnailGenerated()
                                              : m_currentFile->isThumbnailGenerated();
    if (!ready) {
        qDebug() << "Image not generated, clearing preview";
        m_container->reset();
        return;
    }
    switch (m_previewMode) {
    case DEPTH:
        qDebug() << "Displaying depth image";
        m_container->setImageBlob(m_currentFile->depthImage());
        break;
    case REFOCUSED:
        if (!m_currentFile->refocusedImage().isEmpty()) {
            qDebug() << "Displaying refocused image, size:" << m_currentFile->refocusedImage().size();
            m_container->setImageBlob(m_currentFile->refocusedImage());
        } else {
            qDebug() << "Refocused image empty, falling back to normal image";
            m_container->setImageBlob(m_currentFile->image());
        }
        break;
    case NORMAL:
        qDebug() << "Displaying normal image";
        m_container->setImageBlob(m_currentFile->image());
        break;
    }
}

void ThumbListViewMediator::dataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                        const QList<int>& roles) {
    qDebug() << "ThumbListViewMediator::dataChanged - index valid:" << topLeft.isValid() << "roles:" << roles
             << "preview mode:" << static_cast<int>(m_previewMode);
    if (!topLeft.isValid())
        return;
    const std::shared_ptr<FileData> item = m_model->itemFromIndex(topLeft);
    const int watched = watchedRole(m_previewMode);
    qDebug() << "Watched role:" << watched << "roles contains it:" << roles.contains(watched);
    const bool isCurrent = m_currentFile && item->id() == m_currentFile->id();
    if (roles.contains(FileData::DepthImageRole) && isCurrent)
        emit currentFileDepthReady(m_currentFile);
    if (!roles.contains(watched))
        return;
    qDebug() << "Role matches! Updating preview. Current item ID:"
             << (m_currentFile ? m_currentFile->id() : -1) << "Changed item ID:" << item->id();
    if (!isCurrent)
        return;
    switch (m_previewMode) {
    case NORMAL: m_container->setImageBlob(item->image()); break;
    case DEPTH: m_container->setImageBlob(item->depthImage()); break;
    case REFOCUSED:
        m_container->setImageBlob(item->refocusedImage().isEmpty() ? item->image() : item->refocusedImage());
        break;
    }
}
