#pragma once

#include <QAction>

// The preview's checkable "original image" button; the window and the
// tool-toggle mediator give it its behaviour.
class OriginalViewToggleAction final : public QAction {
    Q_OBJECT
public:
    explicit OriginalViewToggleAction(QObject* parent = nullptr);
};
