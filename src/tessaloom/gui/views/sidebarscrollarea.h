#pragma once

#include <QScrollArea>

// A scroll area never narrower than the minimum width of the widget it holds,
// so a side panel scrolls vertically but is never cut horizontally.
class SidebarScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit SidebarScrollArea(QWidget* parent = nullptr);
    ~SidebarScrollArea() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
