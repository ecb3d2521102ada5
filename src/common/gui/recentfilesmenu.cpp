#include "common/gui/recentfilesmenu.h"

#include "common/sessionsettings.h"

#include <QAction>
#include <QFileInfo>

RecentFilesMenu::RecentFilesMenu(int maxCount, const QString& settingsFile, const QString& settingsKey,
                                 QWidget* parent)
    : QMenu(parent)
    , m_maxCount(maxCount)
    , m_settingsFile(settingsFile)
    , m_settingsKey(settingsKey) {
    createActions();
    createMenus();
    updateRecentActions();
}

RecentFilesMenu::~RecentFilesMenu() = default;

void RecentFilesMenu::adjustForCurrentFile(const QString& path) {
    QStringList list = readList();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > m_maxCount && !list.isEmpty())
        list.removeLast();
    writeList(list);
    updateRecentActions();
}

void RecentFilesMenu::clear() {
    writeList({});
    updateRecentActions();
}

void RecentFilesMenu::createActions() {
    for (int i = 0; i < m_maxCount; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this] {
            if (const auto* entry = qobject_cast<QAction*>(sender()))
                emit recentFileSelected(entry->data().toString());
        });
        m_entryActions.append(action);
    }
    m_clearAction = new QAction(tr("Clear"), this);
    connect(m_clearAction, &QAction::triggered, this, &RecentFilesMenu::clear);
}

void RecentFilesMenu::createMenus() {
    for (QAction* action : std::as_const(m_entryActions))
        addAction(action);
    addSeparator();
    addAction(m_clearAction);
}

void RecentFilesMenu::updateRecentActions() {
    const QStringList list = readList();
    const qsizetype shown = m_maxCount > 0 ? std::min<qsizetype>(m_maxCount, list.size()) : 0;
    for (qsizetype i = 0; i < m_entryActions.size(); ++i) {
        QAction* action = m_entryActions[i];
        if (i < shown) {
            // A single "&" would mark a mnemonic and vanish from the entry.
            action->setText(QFileInfo(list[i]).fileName().replace('&', QLatin1String("&&")));
            action->setData(list[i]);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    setEnabled(!list.isEmpty());
}

QStringList RecentFilesMenu::readList() const {
    return SessionSettings(m_settingsFile).value(m_settingsKey).toStringList();
}

void RecentFilesMenu::writeList(const QStringList& list) const {
    SessionSettings settings(m_settingsFile);
    settings.setValue(m_settingsKey, list);
}
