#include "tessaloom/gui/overlays/toolactionmediator.h"

#include <QAction>
#include <QActionGroup>

#include <algorithm>

ToolActionMediator::ToolActionMediator(QAction* originalViewAction, QAction* bandingsAction,
                                       QAction* depthAction, QAction* refocusAction, QObject* parent)
    : QObject(parent)
    , m_originalViewAction(originalViewAction)
    , m_bandingsAction(bandingsAction)
    , m_depthAction(depthAction)
    , m_refocusAction(refocusAction)
    , m_group(new QActionGroup(this)) {
    // The group only gathers the triggers; the rule below decides what stays checked.
    m_group->setExclusive(false);
    for (QAction* action : {m_originalViewAction, m_bandingsAction, m_depthAction, m_refocusAction})
        m_group->addAction(action);
    connect(m_group, &QActionGroup::triggered, this, &ToolActionMediator::onTriggered);
}

ToolActionMediator::~ToolActionMediator() = default;

void ToolActionMediator::onTriggered(QAction* action) {
    const QList<QAction*> actions = m_group->actions();
    if (action->isChecked()) {
        for (QAction* other : actions) {
            if (other != action && other->isChecked())
                other->setChecked(false);
        }
        return;
    }
    const bool anyChecked =
        std::ranges::any_of(actions, [](const QAction* other) { return other->isChecked(); });
    if (!anyChecked)
        m_originalViewAction->setChecked(true);
}
