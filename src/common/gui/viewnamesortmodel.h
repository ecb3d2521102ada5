#pragma once

#include <QSortFilterProxyModel>

// A file dialog's entries in the order the program lists views (ViewNameOrder), the same in every
// locale, folders first; by size, type or date as the file system model sorts them, names breaking
// ties. Over a QFileSystemModel; owned by its dialog, GUI thread only.
class ViewNameSortModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ViewNameSortModel(QObject* parent = nullptr);
    ~ViewNameSortModel() override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
