#pragma once

#include "common/validator.h"

#include <QObject>

#include <memory>

class QuiltViewModel;

// Checks a quilt before its job is built: the block size, a grid that holds
// at least one view in at most 255 rows and columns (the job counts them in
// 8 bits), and the size of the whole image. GUI thread only.
class QuiltViewModelValidator final : public QObject, public Validator {
    Q_OBJECT
public:
    explicit QuiltViewModelValidator(const std::shared_ptr<QuiltViewModel>& model, QObject* parent = nullptr);

    void validate() override;

private:
    std::shared_ptr<QuiltViewModel> m_model;
};
