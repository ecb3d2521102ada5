#pragma once

#include "data/position2ddata.h"

#include <QObject>
#include <QString>

// Refocus settings of the preview: the sharp point and the blur strength.
// Project part; GUI thread only.
class BokehData final : public QObject {
    Q_OBJECT
public:
    BokehData();

    QString blurAmount() const { return m_blurAmount; }
    void setBlurAmount(const QString& blurAmount);
    Position2DData focusPoint() const { return m_focusPoint; }
    void setFocusPoint(const Position2DData& focusPoint);

signals:
    void saveRequest();
    void blurAmountChanged();
    void focusPointChanged();

private:
    QString m_blurAmount{"0.0"};
    Position2DData m_focusPoint{"0.5", "0.5"};
};
