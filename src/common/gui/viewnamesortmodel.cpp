#include "common/gui/viewnamesortmodel.h"

#include "common/viewnameorder.h"

#include <QDateTime>
#include <QFileSystemModel>

#include <compare>

namespace {

// The file system model's columns.
enum Column { Name, Size, Type, Modified };

template <typename Value> std::weak_ordering orderOf(const Value& left, const Value& right) {
    if (left < right)
        return std::weak_ordering::less;
    if (right < left)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::weak_ordering byColumn(const QFileSystemModel& files, const QModelIndex& left,
                            const QModelIndex& right) {
    switch (left.column()) {
    case Size: return orderOf(files.size(left), files.size(right));
    case Type: return ViewNameOrder::compare(files.type(left), files.type(right));
    case Modified: return orderOf(files.lastModified(left), files.lastModified(right));
    default: return std::weak_ordering::equivalent;
    }
}

} // namespace

ViewNameSortModel::ViewNameSortModel(QObject* parent)
    : QSortFilterProxyModel(parent) {}

ViewNameSortModel::~ViewNameSortModel() = default;

bool ViewNameSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return QSortFilterProxyModel::lessThan(left, right);
    const bool leftIsFolder = files->isDir(left);
    if (leftIsFolder != files->isDir(right))
        return leftIsFolder;
    if (const auto order = byColumn(*files, left, right); order != 0)
        return order < 0;
    return ViewNameOrder::compare(files->fileName(left), files->fileName(right)) < 0;
}
