#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class ProjectData;

// Checks that the objects the focus overlay reads exist. GUI thread only.
class FocusToolValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    explicit FocusToolValidator(QObject* parent = nullptr);
    ~FocusToolValidator() override;

    // Replaces the checked model; validates nothing.
    void setModel(std::shared_ptr<ProjectData> model);

    void validate() override;

private:
    std::shared_ptr<ProjectData> m_model;
};
