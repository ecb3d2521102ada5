#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class ScreenshotData;

// Checks the pixel size of a simulation screenshot. GUI thread only.
class ScreenshotDataValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    ScreenshotDataValidator(std::shared_ptr<ScreenshotData> model, QObject* parent = nullptr);
    ~ScreenshotDataValidator() override;

    void validate() override;

private:
    std::shared_ptr<ScreenshotData> m_model;
};
