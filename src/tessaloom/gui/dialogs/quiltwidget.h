#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class QuiltViewModel;
class Ui_QuiltWidget;

// Content of the quilt dialog: shows the model's proposal (grid, block size,
// row order), lets the user change the row order and block size or ask for a
// fresh proposal, and accepts the enclosing dialog on "Generate" when the
// model passes its validator. GUI thread only.
class QuiltWidget final : public QWidget, public Observer<QuiltViewModel> {
    Q_OBJECT
public:
    explicit QuiltWidget(QWidget* parent = nullptr);
    ~QuiltWidget() override;

    // Takes a fresh proposal from the model and shows it.
    void setModel(const std::shared_ptr<QuiltViewModel>& model) override;
    void updateView();
    bool validate();

private:
    void showLayout();
    void showRows();
    void showCols();
    void showBlockWidth();
    void showBlockHeight();

    std::unique_ptr<Ui_QuiltWidget> ui;
    std::shared_ptr<QuiltViewModel> m_model;
};
