#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QString>

class LengthUnitData;
class QValidator;

// The number in fixed notation with at most that many decimals, without group
// separators and trailing zeros: 2.54, 254, 1234.5 or 1234,5.
QString formatValue(double value, int decimals, const QLocale& locale);

// A line edit for a length. The program hands lengths in and out in inches, as
// C-locale text; the user sees and types them in the unit of the setting
// "length-unit", in the default locale, and a change of that setting converts
// the shown text at once. GUI thread only.
class UnitAwareLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit UnitAwareLineEdit(QWidget* parent = nullptr);

    // All lengths in inches; the placeholder shows the second pair. The text stays as it is.
    void setRange(double minimum, double maximum, int decimals, double placeholderMinimum,
                  double placeholderMaximum);
    // A new validator and placeholder for the current unit.
    void applyUnit();

    // Inches as C-locale text; anything but a finite number clears the field.
    void setValue(const QString& inches);
    // The shown length in inches with up to 10 significant digits; a null
    // string when the field is empty or holds no number.
    QString value() const;
    QString currentUnitLabel() const;

signals:
    void unitLabelChanged(const QString& label);

private:
    void followUnitSetting(const QString& key, const QVariant& unitName);

    double m_minimum = 0;
    double m_maximum = 9999;
    double m_placeholderMinimum = 0;
    double m_placeholderMaximum = 9999;
    int m_decimals = 5;
    const LengthUnitData* m_unit;
    QValidator* m_validator = nullptr;
};
