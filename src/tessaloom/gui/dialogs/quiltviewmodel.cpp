#include "tessaloom/gui/dialogs/quiltviewmodel.h"

#include "common/imageutils.h"
#include "data/filesdata.h"
#include "data/quiltdata.h"
#include "viewdecoder/viewdecoder.h"

#include <QFileInfo>
#include <QSize>

#include <cmath>

namespace {

struct Grid {
    int rows;
    int cols;
};

// The most nearly square grid of exactly n blocks with rows >= cols; for 1 and
// the primes, where that is a single column, a near-square grid with gaps.
Grid gridFor(int n) {
    Grid grid{1, n};
    for (int i = n; i >= 2; --i) {
        const int e = (n + i - 1) / i;
        if (e * i == n && e <= i)
            grid = {i, e};
    }
    if (grid.cols == 1) {
        grid.rows = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        grid.cols = static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(grid.rows)));
    }
    return grid;
}

// The size loading the image fitted into maxSize x maxSize would give, from its
// header alone: a poster-size first view costs no decoding. An unreadable file
// gives the size of the loader's placeholder.
QSize fittedSize(const QString& path, int maxSize) {
    const auto header = ViewDecoder::inspect(path);
    const QSize size = header ? header->size : QSize();
    if (!size.isValid())
        return ImageUtils::loadImage(path, maxSize, Qt::KeepAspectRatio).size();
    if (maxSize >= std::max(size.width(), size.height()))
        return size;
    return size.scaled(maxSize, maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

const int QuiltViewModel::MAX_BLOCK_SIZE = 1200;

QuiltViewModel::QuiltViewModel(std::shared_ptr<QuiltData> quilt, std::shared_ptr<FilesData> files,
                               QObject* parent)
    : QObject(parent)
    , m_quilt(std::move(quilt))
    , m_candidates(std::move(files)) {
    connect(m_quilt.get(), &QuiltData::layoutChanged, this, &QuiltViewModel::layoutChanged);
}

QuiltLayout QuiltViewModel::layout() const { return m_quilt->layout(); }

void QuiltViewModel::setLayout(const QuiltLayout& layout) { m_quilt->setLayout(layout); }

void QuiltViewModel::setRows(int rows) {
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void QuiltViewModel::setCols(int cols) {
    if (cols == m_cols)
        return;
    m_cols = cols;
    emit colsChanged();
}

void QuiltViewModel::reset() {
    if (!m_candidates || m_candidates->isEmpty())
        return;
    QList<QString> files;
    for (const std::shared_ptr<FileData>& file : *m_candidates) {
        if (file->isEnabled())
            files.append(file->filePath());
    }
    const Grid grid = gridFor(static_cast<int>(files.size()));
    const QSize block = fittedSize(m_candidates->item(0)->filePath(), MAX_BLOCK_SIZE);
    m_files = files;
    m_rows = grid.rows;
    m_cols = grid.cols;
    m_blockWidth = QString::number(block.width());
    m_blockHeight = QString::number(block.height());
}
