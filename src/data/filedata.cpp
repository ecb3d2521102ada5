#include "data/filedata.h"

#include "data/filesdata.h"

int FileData::m_globalId = 1;

FileData::FileData()
    : m_id(m_globalId++) {}

FileData::FileData(const FileData& other)
    : QObject()
    , m_id(m_globalId++) {
    copyContents(other);
}

FileData& FileData::operator=(const FileData& other) {
    if (this != &other)
        copyContents(other);
    return *this;
}

FileData::~FileData() = default;

void FileData::copyContents(const FileData& other) {
    m_fileName = other.m_fileName;
    m_filePath = other.m_filePath;
    m_enabled = other.m_enabled;
    m_thumbnail = other.m_thumbnail;
    m_image = other.m_image;
    m_depthThumbnail = other.m_depthThumbnail;
    m_depthImage = other.m_depthImage;
    m_refocusedThumbnail = other.m_refocusedThumbnail;
    m_refocusedImage = other.m_refocusedImage;
    m_thumbnailGenerated = other.m_thumbnailGenerated;
    m_readError = other.m_readError;
    m_depthThumbnailGenerated = other.m_depthThumbnailGenerated;
    m_bokehImageGenerated = other.m_bokehImageGenerated;
}

void FileData::setFileName(const QString& fileName) {
    if (m_fileName == fileName)
        return;
    m_fileName = fileName;
    emit saveRequest();
    emitItemChanged(FileNameRole);
}

void FileData::setFilePath(const QString& filePath) {
    if (m_filePath == filePath)
        return;
    m_filePath = filePath;
    emit saveRequest();
    emitItemChanged(FilePathRole);
}

void FileData::setEnabled(const bool& enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit saveRequest();
    emitItemChanged(EnabledRole);
}

// Generated images are not compared: storing a result always refreshes the row.
void FileData::setThumbnail(const QByteArray& thumbnail) {
    m_thumbnail = thumbnail;
    emitItemChanged(ThumbnailRole);
}

void FileData::setImage(const QByteArray& image) {
    m_image = image;
    emitItemChanged(ImageRole);
}

void FileData::setDepthThumbnail(const QByteArray& depthThumbnail) {
    m_depthThumbnail = depthThumbnail;
    emitItemChanged(DepthThumbnailRole);
}

void FileData::setDepthImage(const QByteArray& depthImage) {
    m_depthImage = depthImage;
    emitItemChanged(DepthImageRole);
}

void FileData::setBokehThumbnail(const QByteArray& refocusedThumbnail) {
    m_refocusedThumbnail = refocusedThumbnail;
    emitItemChanged(RefocusedThumbnailRole);
}

void FileData::setBokehImage(const QByteArray& refocusedImage) {
    m_refocusedImage = refocusedImage;
    emitItemChanged(RefocusedImageRole);
}

void FileData::setParent(FilesData* list) {
    if (!list) {
        m_lists.clear();
        return;
    }
    if (!m_lists.contains(list))
        m_lists.append(list);
}

void FileData::releaseParent(FilesData* list) { m_lists.removeAll(list); }

void FileData::beginDataChange() const { m_announceAtOnce = false; }

void FileData::endDataChange() const {
    m_announceAtOnce = true;
    if (!m_lists.isEmpty())
        announce();
}

void FileData::emitItemChanged(const Role& role) const {
    if (!m_queuedRoles.contains(role))
        m_queuedRoles.append(role);
    if (m_announceAtOnce && !m_lists.isEmpty())
        announce();
}

void FileData::announce() const {
    // A receiver may drop the record from a list while it is told; work on copies.
    const QList<Role> roles = std::exchange(m_queuedRoles, {});
    const QList<FilesData*> lists = m_lists;
    for (FilesData* list : lists)
        list->emitDataChanged(*this, roles);
}
