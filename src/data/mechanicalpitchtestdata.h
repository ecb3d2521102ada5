/*
 * Holds the six inputs of a mechanical pitch test as texts and signals their changes. The dialog's
 * values enter through the setters, the serializer and the validator read them through the
 * getters.
 */
#pragma once

#include <QObject>
#include <QString>

// Inputs of the mechanical pitch-test dialog. Project part; GUI thread only.
class MechanicalPitchTestData final : public QObject {
    Q_OBJECT
public:
    MechanicalPitchTestData();

    QString startPitch() const { return m_startPitch; }
    void setStartPitch(const QString& startPitch);
    QString endPitch() const { return m_endPitch; }
    void setEndPitch(const QString& endPitch);
    QString width() const { return m_width; }
    void setWidth(const QString& width);
    QString height() const { return m_height; }
    void setHeight(const QString& height);
    QString horizontalResolution() const { return m_horizontalResolution; }
    void setHorizontalResolution(const QString& horizontalResolution);
    QString verticalResolution() const { return m_verticalResolution; }
    void setVerticalResolution(const QString& verticalResolution);

signals:
    // Emitted after each of the field signals below, so one connection is enough to learn of an
    // edit to whichever field.
    void saveRequest();
    void startPitchChanged();
    void endPitchChanged();
    void widthChanged();
    void heightChanged();
    void horizontalResolutionChanged();
    void verticalResolutionChanged();

private:
    // Empty until set, and possibly no number at all, so code that calculates with them has to
    // convert them first.
    QString m_startPitch;
    QString m_endPitch;
    QString m_width;
    QString m_height;
    QString m_horizontalResolution;
    QString m_verticalResolution;
};
