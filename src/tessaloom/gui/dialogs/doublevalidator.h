#pragma once

#include <QDoubleValidator>
#include <QValidator>

// A number check that lets an empty field through, so that a form can tell a
// missing value itself. Group separators are refused: in German "1.000" would
// otherwise pass and later read as 1.
class DoubleValidator final : public QValidator {
    Q_OBJECT
public:
    DoubleValidator(double bottom, double top, int decimals, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    QDoubleValidator m_validator;
};
