#pragma once

#include <QList>
#include <QMenu>
#include <QString>

class QAction;

// Menu of the latest project files, most recent first, kept as a string list under one key of the
// settings file. The list is read and written on every use, never cached. GUI thread only.
class RecentFilesMenu final : public QMenu {
    Q_OBJECT
public:
    RecentFilesMenu(int maxCount, const QString& settingsFile, const QString& settingsKey,
                    QWidget* parent = nullptr);
    ~RecentFilesMenu() override;

    // Moves the path to the front, trims the list to the max count and refreshes the entries.
    void adjustForCurrentFile(const QString& path);
    // Empties the stored list; also run by the menu's Clear entry.
    void clear();

signals:
    void recentFileSelected(const QString& path);

private:
    void createActions();
    void createMenus();
    void updateRecentActions();
    QStringList readList() const;
    void writeList(const QStringList& list) const;

    int m_maxCount;
    QString m_settingsFile;
    QString m_settingsKey;
    QList<QAction*> m_entryActions;
    QAction* m_clearAction = nullptr;
};
