#include "data/filesdata.h"

#include <algorithm>

FilesData::FilesData() = default;

// Every record forgets this list, also one held here more than once.
FilesData::~FilesData() {
    for (const auto& file : std::as_const(m_items))
        file->releaseParent(this);
}

int FilesData::getTotalDisabledImages() const {
    return static_cast<int>(std::ranges::count_if(
        m_items, [](const std::shared_ptr<FileData>& file) { return !file->isEnabled(); }));
}

void FilesData::relay(const std::shared_ptr<FileData>& file) {
    // One relay per record, also when it is taken in twice.
    connect(file.get(), &FileData::saveRequest, this, &FilesData::saveRequest, Qt::UniqueConnection);
}

void FilesData::release(const std::shared_ptr<FileData>& file) {
    if (m_items.count(file) > 1)
        return;
    file->releaseParent(this);
    disconnect(file.get(), &FileData::saveRequest, this, &FilesData::saveRequest);
}

void FilesData::append(const std::shared_ptr<FileData>& file) {
    const qsizetype place = m_items.size();
    emit beginInsert(place, place);
    m_items.append(file);
    file->setParent(this);
    emit endInsert();
    emit saveRequest();
    relay(file);
}

void FilesData::insert(int place, const std::shared_ptr<FileData>& file) {
    emit beginInsert(place, place);
    m_items.insert(place, file);
    file->setParent(this);
    emit endInsert();
    emit saveRequest();
    relay(file);
}

void FilesData::remove(int place) {
    emit beginRemove(place, place);
    const std::shared_ptr<FileData> file = m_items.at(place);
    release(file);
    m_items.removeAt(place);
    emit endRemove();
    emit saveRequest();
}

void FilesData::clear() {
    if (m_items.isEmpty())
        return;
    emit beginRemove(0, m_items.size() - 1);
    const Items removed = std::exchange(m_items, {});
    for (const auto& file : removed) {
        file->releaseParent(this);
        disconnect(file.get(), &FileData::saveRequest, this, &FilesData::saveRequest);
    }
    emit endRemove();
    emit saveRequest();
}

void FilesData::moveAfter(int from, int to) {
    emit beginMove(from, to);
    if (from != to)
        m_items.move(from, to);
    emit endMove();
    emit saveRequest();
}

void FilesData::reverse() {
    std::ranges::reverse(m_items);
    emit layoutChanged();
    emit saveRequest();
}

void FilesData::emitDataChanged(const FileData& file, const QList<FileData::Role>& roles) {
    for (qsizetype place = 0; place < m_items.size(); ++place) {
        if (m_items.at(place)->id() == file.id()) {
            emit dataChanged(place, roles);
            return;
        }
    }
}
