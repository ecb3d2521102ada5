#pragma once

#include <QObject>

class QAction;
class QActionGroup;

// Keeps the preview's four view toggles mutually exclusive, with the original view
// standing in when the user switches the last one off. Reacts only to triggers, so
// code that sets a toggle's checked state is left alone. Owns none of the actions;
// GUI thread only.
class ToolActionMediator final : public QObject {
    Q_OBJECT
public:
    ToolActionMediator(QAction* originalViewAction, QAction* bandingsAction, QAction* depthAction,
                       QAction* refocusAction, QObject* parent = nullptr);
    ~ToolActionMediator() override;

private:
    void onTriggered(QAction* action);

    QAction* m_originalViewAction;
    QAction* m_bandingsAction;
    QAction* m_depthAction;
    QAction* m_refocusAction;
    QActionGroup* m_group;
};
