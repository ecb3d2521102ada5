#pragma once

#include "data/quiltlayout.h"

#include <QObject>

// Row order of quilts. Project part; GUI thread only.
class QuiltData final : public QObject {
    Q_OBJECT
public:
    QuiltData();

    QuiltLayout layout() const { return m_layout; }
    void setLayout(const QuiltLayout& layout);

signals:
    void layoutChanged();
    void saveRequest();

private:
    QuiltLayout m_layout;
};
