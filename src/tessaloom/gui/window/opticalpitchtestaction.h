#pragma once

#include "tessaloom/gui/window/pitchtestaction.h"
#include "common/observer.h"

#include <memory>

class OpticalPitchTestData;
class OpticalPitchTestWorkerPayload;

// "Optical pitch test...": cells of optical pitches from the start to the end
// pitch, in colour or black and white, written as one PNG.
class OpticalPitchTestAction final : public PitchTestAction, public Observer<OpticalPitchTestData> {
    Q_OBJECT
public:
    explicit OpticalPitchTestAction(QWidget* parent);

    void setModel(const std::shared_ptr<OpticalPitchTestData>& model) override { m_model = model; }
    bool collectData() override;
    void createPitchTest(const QString& outputFile) override;

    static OpticalPitchTestWorkerPayload createPayload(const OpticalPitchTestData& data,
                                                       const QString& outputFile);

protected:
    bool hasModel() const override { return m_model != nullptr; }

private:
    std::shared_ptr<OpticalPitchTestData> m_model;
};
