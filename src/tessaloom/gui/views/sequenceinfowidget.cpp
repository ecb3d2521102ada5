#include "tessaloom/gui/views/sequenceinfowidget.h"

#include "data/filesdata.h"

SequenceInfoWidget::SequenceInfoWidget(QWidget* parent)
    : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

SequenceInfoWidget::~SequenceInfoWidget() = default;

void SequenceInfoWidget::setModel(const std::shared_ptr<FilesData>& files) {
    if (m_files)
        disconnect(m_files.get(), nullptr, this, nullptr);
    m_files = files;
    update();
    if (!m_files)
        return;
    connect(m_files.get(), &FilesData::dataChanged, this, [this] { update(); });
    connect(m_files.get(), &FilesData::endInsert, this, [this] { update(); });
    connect(m_files.get(), &FilesData::endRemove, this, [this] { update(); });
}

void SequenceInfoWidget::setFileName(const QString& fileName) {
    m_fileName = fileName;
    update();
}

void SequenceInfoWidget::setSelectedCount(int count) {
    m_selectedCount = count;
    update();
}

void SequenceInfoWidget::update() {
    const qsizetype total = m_files ? m_files->size() : 0;
    const qsizetype used = m_files ? total - m_files->getTotalDisabledImages() : 0;
    QString text = QString("Images %1 / used %2 / selected %3").arg(total).arg(used).arg(m_selectedCount);
    if (!m_fileName.isEmpty())
        text += QString(" / %1").arg(m_fileName);
    setText(text);
}
