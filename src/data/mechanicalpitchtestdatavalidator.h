#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class MechanicalPitchTestData;

// Checks the inputs of a mechanical pitch-test print. GUI thread only.
class MechanicalPitchTestDataValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    MechanicalPitchTestDataValidator(std::shared_ptr<MechanicalPitchTestData> model,
                                     QObject* parent = nullptr);
    ~MechanicalPitchTestDataValidator() override;

    void validate() override;

private:
    std::shared_ptr<MechanicalPitchTestData> m_model;
};
