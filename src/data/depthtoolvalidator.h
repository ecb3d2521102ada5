#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class ProjectData;

// Checks the project the depth overlay measures. GUI thread only.
class DepthToolValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    explicit DepthToolValidator(QObject* parent = nullptr);
    ~DepthToolValidator() override;

    // Replaces the checked model; validates nothing.
    void setModel(std::shared_ptr<ProjectData> model);

    void validate() override;

private:
    std::shared_ptr<ProjectData> m_model;
};
