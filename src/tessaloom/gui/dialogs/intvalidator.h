#pragma once

#include <QIntValidator>
#include <QValidator>

// As DoubleValidator, for whole numbers.
class IntValidator final : public QValidator {
    Q_OBJECT
public:
    IntValidator(int bottom, int top, QObject* parent);

    State validate(QString& input, int& pos) const override;

private:
    QIntValidator m_validator;
};
