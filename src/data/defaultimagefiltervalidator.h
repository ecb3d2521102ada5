#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class PrintData;

// Checks the print size the page preview draws. GUI thread only.
class DefaultImageFilterValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    explicit DefaultImageFilterValidator(QObject* parent = nullptr);
    ~DefaultImageFilterValidator() override;

    // Replaces the checked model; validates nothing.
    void setModel(std::shared_ptr<PrintData> model);

    void validate() override;

private:
    std::shared_ptr<PrintData> m_model;
};
