#pragma once

#include "common/observer.h"

#include <QLabel>
#include <QString>

#include <memory>

class FilesData;

// Label with the image count of the sequence, how many are used and selected,
// and the file name of the image under the mouse. Shares the observed list.
// GUI thread only.
class SequenceInfoWidget final : public QLabel, public Observer<FilesData> {
    Q_OBJECT
public:
    explicit SequenceInfoWidget(QWidget* parent = nullptr);
    ~SequenceInfoWidget() override;

    void setModel(const std::shared_ptr<FilesData>& files) override;
    void setFileName(const QString& fileName);
    void setSelectedCount(int count);
    // Rebuilds the text; hides QWidget::update for callers holding this class.
    void update();

private:
    std::shared_ptr<FilesData> m_files;
    QString m_fileName;
    int m_selectedCount = 0;
};
