#pragma once

#include "tessaloom/gui/window/dialogrunner.h"
#include "common/observer.h"

#include <QAction>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>

// An action that opens a calculator on one project part, which the calculator
// edits in place. Does nothing until a part is handed over.
template <typename Model, typename Content>
class ModelDialogAction : public QAction, public Observer<Model> {
public:
    void setModel(const std::shared_ptr<Model>& model) override { m_model = model; }

    void execute() {
        if (!m_model)
            return;
        auto* content = new Content();
        content->setModel(m_model);
        DialogRunner::run(*this, content, m_title, m_iconName);
    }

protected:
    ModelDialogAction(QWidget* parent, const QString& text, const QString& statusTip, const QString& iconName,
                      const QString& title)
        : QAction(parent)
        , m_title(title)
        , m_iconName(iconName) {
        setText(text);
        setStatusTip(statusTip);
        setIcon(QIcon::fromTheme(iconName));
        connect(this, &QAction::triggered, this, [this] { execute(); });
    }

private:
    std::shared_ptr<Model> m_model;
    QString m_title;
    QString m_iconName;
};
