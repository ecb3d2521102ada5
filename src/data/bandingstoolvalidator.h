#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class PrintData;

// Checks the print data the bandings overlay draws from. GUI thread only.
class BandingsToolValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    explicit BandingsToolValidator(QObject* parent = nullptr);
    ~BandingsToolValidator() override;

    // Replaces the checked model; validates nothing.
    void setModel(std::shared_ptr<PrintData> model);

    void validate() override;

private:
    std::shared_ptr<PrintData> m_model;
};
