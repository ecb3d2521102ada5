#pragma once

#include <QWidget>

class QGridLayout;

// A container with five regions (top, bottom, left, right, centre); widgets
// added to one region stack downwards in it.
class BorderLayoutWidget final : public QWidget {
    Q_OBJECT
public:
    enum Position { Top = 0, Bottom = 1, Left = 2, Right = 3, Center = 4 };

    explicit BorderLayoutWidget(QWidget* parent = nullptr);
    ~BorderLayoutWidget() override;

    // A position outside the five regions is ignored.
    void addWidget(QWidget* widget, const Position& position);
    QWidget* region(const Position& position) const;

private:
    QGridLayout* m_grid = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_center = nullptr;
};
