#pragma once

#include "common/validator.h"

#include <QObject>

class SimulationVideoViewModel;

// Checks the frame count of a simulation video: the typed one, or with
// automatic frames the count of the automatic sweep. GUI thread only.
class SimulationVideoViewModelValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    // The model is not owned and may be null (then validate changes nothing).
    explicit SimulationVideoViewModelValidator(const SimulationVideoViewModel* model,
                                               QObject* parent = nullptr);

    void validate() override;

private:
    QString typedFramesMessage() const;

    const SimulationVideoViewModel* const m_model;
};
