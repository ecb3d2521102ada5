#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class ProjectData;

// Checks the print settings and views before the interlaced image is made.
// GUI thread only.
class InterlacingValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    InterlacingValidator(std::shared_ptr<ProjectData> project, QObject* parent = nullptr);
    ~InterlacingValidator() override;

    void validate() override;

private:
    void checkMargins();
    void checkCopies();
    void checkMechanicalPitch();
    void checkBlending();
    void checkViews();
    void checkPixelSize();

    std::shared_ptr<ProjectData> m_project;
};
