#pragma once

#include "data/quiltlayout.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class FilesData;
class QuiltData;

// State of one quilt export while its dialog is open: the views that go in,
// the grid, the block size in pixels (as typed) and the row order, which alone
// lives in the project's quilt part. The candidate list is only read. GUI
// thread only.
class QuiltViewModel final : public QObject {
    Q_OBJECT
public:
    // The side of the square into which reset fits the first view.
    static const int MAX_BLOCK_SIZE;

    QuiltViewModel(std::shared_ptr<QuiltData> quilt, std::shared_ptr<FilesData> files,
                   QObject* parent = nullptr);

    QString blockWidth() const { return m_blockWidth; }
    void setBlockWidth(const QString& blockWidth) { m_blockWidth = blockWidth; }
    QString blockHeight() const { return m_blockHeight; }
    void setBlockHeight(const QString& blockHeight) { m_blockHeight = blockHeight; }
    QuiltLayout layout() const;
    // Through the project's part: a new layout marks the project unsaved.
    void setLayout(const QuiltLayout& layout);
    int rows() const { return m_rows; }
    void setRows(int rows);
    int cols() const { return m_cols; }
    void setCols(int cols);
    QList<QString> files() const { return m_files; }
    void setFiles(const QList<QString>& files) { m_files = files; }

    // Proposes files, grid and block size from the candidates, silently: the
    // caller refreshes its view afterwards. An empty candidate list changes nothing.
    void reset();

signals:
    void blockWidthChanged();
    void blockHeightChanged();
    void layoutChanged();
    void rowsChanged();
    void colsChanged();

private:
    std::shared_ptr<QuiltData> m_quilt;
    std::shared_ptr<FilesData> m_candidates;
    int m_rows = 1;
    int m_cols = 1;
    QString m_blockWidth;
    QString m_blockHeight;
    QList<QString> m_files;
};
