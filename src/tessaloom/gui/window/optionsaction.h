#pragma once

#include <QAction>

class QWidget;

// "Options...": the options panel, which writes each setting at once.
class OptionsAction final : public QAction {
    Q_OBJECT
public:
    explicit OptionsAction(QWidget* parent);
    void execute();
};
