/*
 * Keeps the calculator's inputs as text, so an empty or unfinished entry can be held as it is, and
 * signals each change.
 */
#pragma once

#include <QObject>
#include <QString>

// Inputs of the lenticular depth-of-field calculator. Project part; GUI thread only.
class DepthOfFieldData final : public QObject {
    Q_OBJECT
public:
    DepthOfFieldData();

    QString opticalPitch() const { return m_opticalPitch; }
    void setOpticalPitch(const QString& opticalPitch);
    QString horizontalResolution() const { return m_horizontalResolution; }
    void setHorizontalResolution(const QString& horizontalResolution);
    QString angleOfView() const { return m_angleOfView; }
    void setAngleOfView(const QString& angleOfView);

signals:
    // Follows the field's own signal, and only when the stored text has changed.
    void saveRequest();
    void opticalPitchChanged();
    void horizontalResolutionChanged();
    void angleOfViewChanged();

private:
    // The three texts start null, which compares equal to empty, so setting an empty text on a new
    // object emits nothing.
    QString m_opticalPitch;
    QString m_horizontalResolution;
    QString m_angleOfView;
};
