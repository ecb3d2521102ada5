#include "tessaloom/gui/views/imagelistviewmodel.h"

#include "tessaloom/gui/views/imagesgenerator.h"

#include "common/imageutils.h"
#include "data/filesdata.h"

#include <QDebug>
#include <QImage>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>

// Marks a structural edit the model announces itself, so the list's own
// notifications of it are not relayed a second time.
class ImageListViewModel::EditGuard {
public:
    explicit EditGuard(bool& flag)
        : m_flag(flag)
        , m_previous(flag) {
        m_flag = true;
    }
    ~EditGuard() { m_flag = m_previous; }
    EditGuard(const EditGuard&) = delete;
    EditGuard& operator=(const EditGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

namespace {
const QString loadingPicturePath = QStringLiteral(":/resources/images/LoadingImage.svg");
} // namespace

int ImageListViewModel::defaultThreadCount(int idealThreadCount) {
    return std::max(1, static_cast<int>(std::lround(0.75 * idealThreadCount)));
}

ImageListViewModel::ImageListViewModel(QObject* parent)
    : ImageListViewModel(defaultThreadCount(QThread::idealThreadCount()), parent) {}

ImageListViewModel::ImageListViewModel(int maxThreadCount, QObject* parent)
    : QAbstractListModel(parent)
    , m_files(std::make_shared<FilesData>())
    , m_generatorFactory(std::make_unique<ImagesGeneratorFactory>()) {
    m_pool.setMaxThreadCount(maxThreadCount);
}

// Jobs still queued would only feed a model that is going away: they are dropped,
// and the running ones are waited for before the files and the pool go.
ImageListViewModel::~ImageListViewModel() {
    m_pool.clear();
    m_pool.waitForDone();
}

void ImageListViewModel::setImagesGeneratorFactory(std::unique_ptr<ImagesGeneratorFactory> factory) {
    m_generatorFactory = std::move(factory);
}

void ImageListViewModel::setModel(const std::shared_ptr<FilesData>& files, const QList<int>& visibleRows) {
    if (m_files)
        disconnect(m_files.get(), nullptr, this, nullptr);
    m_pool.clear();
    beginResetModel();
    m_files = files;
    connectList();
    endResetModel();
    if (!m_reactsToInsertions) {
        connect(this, &QAbstractItemModel::rowsInserted, this, &ImageListViewModel::onRowsInserted);
        m_reactsToInsertions = true;
    }
    const QList<int> order = calculatePriorityOrder(static_cast<int>(m_files->size()), visibleRows);
    if (!visibleRows.isEmpty())
        qDebug() << "Prioritizing thumbnail generation for visible items. Center index:"
                 << visibleRows.at(visibleRows.size() / 2);
    for (int row : order)
        process(m_files->item(row));
}

void ImageListViewModel::connectList() {
    FilesData* list = m_files.get();
    connect(list, &FilesData::beginReset, this, [this] {
        if (m_editInProgress)
            return;
        m_pool.clear();
        beginResetModel();
    });
    connect(list, &FilesData::endReset, this, [this] {
        if (!m_editInProgress)
            endResetModel();
    });
    connect(list, &FilesData::beginInsert, this, [this](qsizetype first, qsizetype last) {
        if (!m_editInProgress)
            beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
    });
    connect(list, &FilesData::endInsert, this, [this] {
        if (!m_editInProgress)
            endInsertRows();
    });
    connect(list, &FilesData::beginRemove, this, [this](qsizetype first, qsizetype last) {
        if (!m_editInProgress)
            beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
    });
    connect(list, &FilesData::endRemove, this, [this] {
        if (!m_editInProgress)
            endRemoveRows();
    });
    connect(list, &FilesData::dataChanged, this, &ImageListViewModel::relayDataChanged);
}

void ImageListViewModel::relayDataChanged(qsizetype row, const QList<FileData::Role>& roles) {
    if (m_editInProgress)
        return;
    QList<int> values;
    values.reserve(roles.size());
    for (FileData::Role role : roles)
        values.append(static_cast<int>(role));
    const QModelIndex changed = index(static_cast<int>(row), 0);
    emit dataChanged(changed, changed, values);
}

void ImageListViewModel::onRowsInserted(const QModelIndex&, int first, int last) {
    for (int row = first; row <= last && row < m_files->size(); ++row) {
        const std::shared_ptr<FileData>& file = m_files->item(row);
        if (!file->isThumbnailGenerated())
            process(file);
    }
}

QByteArray ImageListViewModel::loadingBlob() {
    if (m_loadingBlobSize != m_thumbSize || m_loadingBlob.isEmpty()) {
        const QImage picture(loadingPicturePath);
        m_loadingBlob = ImageUtils::imageToBlob(
            picture.isNull()
                ? picture
                : picture.scaled(m_thumbSize, m_thumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_loadingBlobSize = m_thumbSize;
    }
    return m_loadingBlob;
}

void ImageListViewModel::process(std::shared_ptr<FileData> file) {
    file->setThumbnail(loadingBlob());
    std::unique_ptr<ImagesGenerator> job =
        m_generatorFactory->createImageGenerator(QList<int>{m_thumbSize, m_imageSize}, file);
    connect(job.get(), &ImagesGenerator::imagesGenerated, this, &ImageListViewModel::storeImages,
            Qt::QueuedConnection);
    m_pool.start(job.release(), 0);
}

// The refocused pictures start as copies of the plain ones, which the refocused
// preview shows until a refocused picture is computed.
void ImageListViewModel::storeImages(const QList<QByteArray>& blobs, const QString& readError,
                                     const std::shared_ptr<FileData>& file) {
    const QByteArray thumbnail = blobs.value(0);
    const QByteArray image = blobs.value(1);
    file->setReadError(readError);
    file->beginDataChange();
    file->setThumbnail(thumbnail);
    file->setImage(image);
    file->setBokehThumbnail(thumbnail);
    file->setBokehImage(image);
    file->setThumbnailGenerated(true);
    file->endDataChange();
}

QList<int> ImageListViewModel::calculatePriorityOrder(int count, const QList<int>& visibleRows) {
    QList<int> order;
    if (count <= 0)
        return order;
    if (visibleRows.isEmpty()) {
        for (int row = 0; row < count; ++row)
            order.append(row);
        return order;
    }
    const int centre = std::clamp(visibleRows.at(visibleRows.size() / 2), 0, count - 1);
    QSet<int> placed;
    const auto place = [&](int row) {
        if (row >= 0 && row < count && !placed.contains(row)) {
            placed.insert(row);
            order.append(row);
        }
    };
    place(centre);
    for (int distance = 1; order.size() < count; ++distance) {
        place(centre - distance);
        place(centre + distance);
    }
    return order;
}

std::shared_ptr<FileData> ImageListViewModel::itemFromIndex(const QModelIndex& index) const {
    // Rows past the end are treated like an invalid index instead of reading out of bounds.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_files->size())
        return std::make_shared<FileData>();
    return m_files->item(index.row());
}

void ImageListViewModel::insertItem(int row, const std::shared_ptr<FileData>& file) {
    const EditGuard guard(m_editInProgress);
    beginInsertRows(QModelIndex(), row, row);
    m_files->insert(row, file);
    endInsertRows();
}

void ImageListViewModel::clear() { m_files->clear(); }

int ImageListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_files->size());
}

QVariant ImageListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_files->size())
        return {};
    const std::shared_ptr<FileData> file = m_files->item(index.row());
    // The error picture tells why, whether the names show as tips or not.
    if (role == Qt::ToolTipRole && !file->readError().isEmpty())
        return file->readError();
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && m_toolTipEnabled))
        return file->fileName();
    return {};
}

bool ImageListViewModel::setData(const QModelIndex&, const QVariant&, int) { return false; }

bool ImageListViewModel::insertRows(int, int, const QModelIndex&) { return false; }

bool ImageListViewModel::moveRows(const QModelIndex&, int, int, const QModelIndex&, int) { return false; }

void ImageListViewModel::sort(int, Qt::SortOrder) {}

Qt::ItemFlags ImageListViewModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    if (!index.isValid())
        return base | Qt::ItemIsDropEnabled;
    return base | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

bool ImageListViewModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 0 || row > rowCount() - count)
        return false;
    QList<int> rows;
    for (int offset = 0; offset < count; ++offset)
        rows.append(row + offset);
    removeRows(rows);
    return true;
}

void ImageListViewModel::removeRows(const QList<int>& rows) {
    QList<int> sorted;
    for (int row : rows)
        if (row >= 0 && row < m_files->size())
            sorted.append(row);
    if (sorted.isEmpty())
        return;
    const EditGuard guard(m_editInProgress);
    std::ranges::sort(sorted, std::greater<>());
    const int largest = sorted.first();
    const int smallest = sorted.last();
    if (sorted.size() == m_files->size()) {
        beginRemoveRows(QModelIndex(), smallest, largest);
        m_files->clear();
        endRemoveRows();
    } else if (largest - smallest + 1 == sorted.size()) {
        beginRemoveRows(QModelIndex(), smallest, largest);
        for (qsizetype i = 0; i < sorted.size(); ++i)
            m_files->remove(smallest);
        endRemoveRows();
    } else {
        for (int row : sorted) {
            beginRemoveRows(QModelIndex(), row, row);
            m_files->remove(row);
            endRemoveRows();
        }
    }
}

void ImageListViewModel::moveRowsBefore(const QList<int>& rows, int targetRow) {
    if (rows.isEmpty())
        return;
    const EditGuard guard(m_editInProgress);
    QList<int> sorted = rows;
    std::ranges::sort(sorted);
    QList<int> before;
    QList<int> after;
    for (int row : sorted)
        (row < targetRow ? before : after).append(row);
    std::ranges::reverse(before);

    // Qt counts the destination before the move; the list, after it.
    int destination = targetRow;
    for (int row : before) {
        if (destination < row || destination > row + 1) {
            beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination);
            m_files->moveAfter(row, std::max(0, destination - 1));
            endMoveRows();
        }
        --destination;
    }
    destination = targetRow;
    for (int row : after) {
        if (destination < row || destination > row + 1) {
            beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination);
            m_files->moveAfter(row, std::max(0, destination));
            endMoveRows();
        }
        ++destination;
    }
}

void ImageListViewModel::reverse() {
    const EditGuard guard(m_editInProgress);
    emit layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    m_files->reverse();
    const int last = static_cast<int>(m_files->size()) - 1;
    for (const QModelIndex& old : persistent)
        changePersistentIndex(old, index(last - old.row(), 0));
    emit layoutChanged();
}

void ImageListViewModel::disableAlternate(bool odd) {
    int count = 0;
    for (const auto& file : *m_files) {
        if (!file->isEnabled())
            continue;
        ++count;
        if ((count % 2 == 1) == odd)
            file->setEnabled(false);
    }
}

void ImageListViewModel::disableOddImages() { disableAlternate(true); }

void ImageListViewModel::disableEvenImages() { disableAlternate(false); }

void ImageListViewModel::enableAll(bool enabled) {
    for (const auto& file : *m_files)
        file->setEnabled(enabled);
}

void ImageListViewModel::extend() {
    const int n = static_cast<int>(m_files->size());
    for (int i = n / 2; i >= 0 && n > 0; --i) {
        const auto& a = m_files->item(i);
        const auto& b = m_files->item(n - 1 - i);
        if (!a->isEnabled() || !b->isEnabled()) {
            a->setEnabled(true);
            b->setEnabled(true);
            return;
        }
    }
}

void ImageListViewModel::trim() {
    const int n = static_cast<int>(m_files->size());
    for (int i = 0; i <= n / 2 && n > 0; ++i) {
        const auto& a = m_files->item(i);
        const auto& b = m_files->item(n - 1 - i);
        if (a->isEnabled() || b->isEnabled()) {
            a->setEnabled(false);
            b->setEnabled(false);
            return;
        }
    }
}
