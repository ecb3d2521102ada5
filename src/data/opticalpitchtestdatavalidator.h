#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class OpticalPitchTestData;

// Checks the inputs of an optical pitch-test print. GUI thread only.
class OpticalPitchTestDataValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    OpticalPitchTestDataValidator(std::shared_ptr<OpticalPitchTestData> model, QObject* parent = nullptr);
    ~OpticalPitchTestDataValidator() override;

    void validate() override;

private:
    std::shared_ptr<OpticalPitchTestData> m_model;
};
