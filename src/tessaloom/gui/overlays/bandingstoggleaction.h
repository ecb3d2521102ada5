#pragma once

#include "common/errorreport.h"
#include "common/observer.h"
#include "data/bandingstoolvalidator.h"

#include <QAction>

#include <memory>

class PrintData;

// The checkable action that shows the expected bandings over the preview. Keeps
// the print settings the overlay draws from, re-checks them on each change and
// shows an icon that follows the lens orientation. GUI thread only.
class BandingsToggleAction final : public QAction, public Observer<PrintData> {
    Q_OBJECT
public:
    explicit BandingsToggleAction(QObject* parent = nullptr);
    ~BandingsToggleAction() override;

    void setModel(const std::shared_ptr<PrintData>& model) override;
    std::shared_ptr<PrintData> model() const { return m_printData; }
    // The last check's result; does not check again.
    bool isValid() const;
    ErrorReport getErrors() const;
    void updateIcon();
    // Theme name of the icon shown now.
    QString iconName() const { return m_iconName; }

signals:
    void dataChanged();

private:
    void revalidate();

    std::shared_ptr<PrintData> m_printData;
    BandingsToolValidator m_validator;
    QString m_iconName;
};
