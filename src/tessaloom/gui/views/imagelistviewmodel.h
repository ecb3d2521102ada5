#pragma once

#include "data/filedata.h"
#include "tessaloom/gui/views/imagesgeneratorfactory.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QThreadPool>

#include <memory>

class FilesData;

// The item model of both image strips: one row per view of the project's file
// list, which it shares with the project. Relays the list's own notifications
// as model notifications and carries out the strips' sequence edits, announcing
// each so that selections and current items stay on their views. Never answers
// the FileData roles in data(): readers take the record with itemFromIndex.
// Generates every view's thumbnail and preview on a pool of its own, visible rows
// first; results are stored on the GUI thread. GUI thread only.
class ImageListViewModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ImageListViewModel(QObject* parent = nullptr);
    ImageListViewModel(int maxThreadCount, QObject* parent = nullptr);
    ~ImageListViewModel() override;

    void setModel(const std::shared_ptr<FilesData>& files, const QList<int>& visibleRows);
    std::shared_ptr<FilesData> files() const { return m_files; }
    // A fresh empty record for an index that names no row.
    std::shared_ptr<FileData> itemFromIndex(const QModelIndex& index) const;
    void insertItem(int row, const std::shared_ptr<FileData>& file);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The rows must be distinct; rows the list does not hold are left out. Removed in one go
    // where they allow.
    void removeRows(const QList<int>& rows);
    // Moves the rows, keeping their order, to just before the target row.
    void moveRowsBefore(const QList<int>& rows, int targetRow);
    void reverse();
    void disableOddImages();
    void disableEvenImages();
    void enableAll(bool enabled);
    void extend();
    void trim();

    int imageSize() const { return m_imageSize; }
    void setImageSize(int size) { m_imageSize = size; }
    int thumbSize() const { return m_thumbSize; }
    void setThumbSize(int size) { m_thumbSize = size; }
    bool toolTipEnabled() const { return m_toolTipEnabled; }
    void setToolTipEnabled(bool enabled) { m_toolTipEnabled = enabled; }

    // Generation order: outwards from the middle of the visible rows.
    static QList<int> calculatePriorityOrder(int count, const QList<int>& visibleRows);
    void setImagesGeneratorFactory(std::unique_ptr<ImagesGeneratorFactory> factory);
    int maxThreadCount() const { return m_pool.maxThreadCount(); }
    // The default pool size: three quarters of the given core count, at least one.
    static int defaultThreadCount(int idealThreadCount);

private:
    class EditGuard;

    void connectList();
    void relayDataChanged(qsizetype row, const QList<FileData::Role>& roles);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void disableAlternate(bool odd);
    void process(std::shared_ptr<FileData> file);
    void storeImages(const QList<QByteArray>& blobs, const QString& readError,
                     const std::shared_ptr<FileData>& file);
    QByteArray loadingBlob();

    std::shared_ptr<FilesData> m_files;
    bool m_editInProgress = false;
    int m_imageSize = 2000;
    int m_thumbSize = 80;
    QThreadPool m_pool;
    std::unique_ptr<ImagesGeneratorFactory> m_generatorFactory;
    bool m_toolTipEnabled = false;
    bool m_reactsToInsertions = false;
    // The loading picture, encoded once per thumbnail size.
    QByteArray m_loadingBlob;
    int m_loadingBlobSize = 0;
};
