#pragma once

#include "common/validator.h"

#include <QObject>
#include <QString>

#include <memory>

class PrintData;
class ProjectData;

// Checks the simulation inputs, the print they model and the interlaced image
// file before a render. GUI thread only; probes the file system.
class SimulationDataValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    SimulationDataValidator(std::shared_ptr<ProjectData> model, QObject* parent = nullptr);
    ~SimulationDataValidator() override;

    void validate() override;

private:
    void checkContentArea(const PrintData& print);
    void checkInputImage(const QString& fileName);

    std::shared_ptr<ProjectData> m_model;
};
