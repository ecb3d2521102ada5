#pragma once

#include <QAction>

class QWidget;

// "About": version, splash and notice.
class AboutAction final : public QAction {
    Q_OBJECT
public:
    explicit AboutAction(QWidget* parent);
    void execute();
};
