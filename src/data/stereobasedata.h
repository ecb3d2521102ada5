#pragma once

#include <QObject>
#include <QString>

// Inputs of the stereo-base calculator. Project part; GUI thread only.
class StereoBaseData final : public QObject {
    Q_OBJECT
public:
    StereoBaseData();

    QString angleOfView() const { return m_angleOfView; }
    void setAngleOfView(const QString& angleOfView);
    QString targetDistance() const { return m_targetDistance; }
    void setTargetDistance(const QString& targetDistance);

signals:
    void saveRequest();
    void angleOfViewChanged();
    void targetDistanceChanged();

private:
    QString m_angleOfView;
    QString m_targetDistance;
};
