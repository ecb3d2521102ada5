#pragma once

#include "data/filedata.h"

#include <QList>
#include <QObject>

#include <memory>

// The ordered view list of a project. Announces its changes like a list model
// (begin/end pairs around structural changes, dataChanged for a record) and
// raises a save request after each structural change. GUI thread only.
class FilesData final : public QObject {
    Q_OBJECT
public:
    using Items = QList<std::shared_ptr<FileData>>;

    FilesData();
    ~FilesData() override;

    // place must lie in 0 .. size() - 1.
    const std::shared_ptr<FileData>& item(int place) const { return m_items[place]; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Items::const_iterator begin() const { return m_items.cbegin(); }
    Items::const_iterator end() const { return m_items.cend(); }
    int getTotalDisabledImages() const;

    void append(const std::shared_ptr<FileData>& file);
    // place must lie in 0 .. size().
    void insert(int place, const std::shared_ptr<FileData>& file);
    void remove(int place);
    void clear();
    void moveAfter(int from, int to);
    void reverse();

    // Called by a record that announces a change of its own.
    void emitDataChanged(const FileData& file, const QList<FileData::Role>& roles);

signals:
    void saveRequest();
    // For observers that mirror the list; no operation of the list emits them.
    void beginReset();
    void endReset();
    void beginInsert(qsizetype first, qsizetype last);
    void endInsert();
    void beginRemove(qsizetype first, qsizetype last);
    void endRemove();
    void beginMove(qsizetype fromIndex, qsizetype toIndex);
    void endMove();
    void dataChanged(qsizetype index, const QList<FileData::Role>& roles = {});
    void layoutChanged();

private:
    void relay(const std::shared_ptr<FileData>& file);
    void release(const std::shared_ptr<FileData>& file);

    Items m_items;
};
