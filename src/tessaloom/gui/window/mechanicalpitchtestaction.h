#pragma once

#include "tessaloom/gui/window/pitchtestaction.h"
#include "common/observer.h"

#include <memory>

class MechanicalPitchTestData;
class MechanicalPitchTestWorkerPayload;

// "Mechanical pitch test...": strips of lens pitches from the start to the end
// pitch, written as one PNG.
class MechanicalPitchTestAction final : public PitchTestAction, public Observer<MechanicalPitchTestData> {
    Q_OBJECT
public:
    explicit MechanicalPitchTestAction(QWidget* parent);

    void setModel(const std::shared_ptr<MechanicalPitchTestData>& model) override { m_model = model; }
    bool collectData() override;
    void createPitchTest(const QString& outputFile) override;

    static MechanicalPitchTestWorkerPayload createPayload(const MechanicalPitchTestData& data,
                                                          const QString& outputFile);

protected:
    bool hasModel() const override { return m_model != nullptr; }

private:
    std::shared_ptr<MechanicalPitchTestData> m_model;
};
