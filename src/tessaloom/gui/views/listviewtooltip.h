#pragma once

#include <QObject>

// Event filter for a strip's viewport: shows the model's tool tip of the item
// under the mouse. GUI thread only.
class ListViewTooltip final : public QObject {
    Q_OBJECT
public:
    explicit ListViewTooltip(QObject* parent = nullptr);
    ~ListViewTooltip() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};
