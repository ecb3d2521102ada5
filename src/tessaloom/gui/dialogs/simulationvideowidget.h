#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class SimulationVideoViewModel;

namespace Ui {
class SimulationVideoWidget;
}

// Content of the simulation-video dialog: format, resolution, frames
// (automatic or typed), back and forth, no flipping and, for vertical lenses,
// the rendering type. Every edit goes straight into the view model, and so
// into the project; Generate checks the frame count and accepts the dialog.
// GUI thread only.
class SimulationVideoWidget final : public QWidget, public Observer<SimulationVideoViewModel> {
    Q_OBJECT
public:
    explicit SimulationVideoWidget(QWidget* parent = nullptr);
    ~SimulationVideoWidget() override;

    void setModel(const std::shared_ptr<SimulationVideoViewModel>& model) override;
    // Shows or hides the rendering-type row. While it is hidden the video is
    // rendered as a single image, which no control could change.
    void setRenderingTypeEnabled(bool enabled);
    // True when the frame count is valid; otherwise shows the messages.
    bool validate();
    void updateView();
    void updateBackAndForthCheckboxAndLabel();
    void updateAutoFramesPanel();

private:
    void fillComboBoxes();
    void connectControls();
    void connectModel();
    void keepSingleImageWhileTypeHidden();
    void generate();

    std::unique_ptr<Ui::SimulationVideoWidget> ui;
    std::shared_ptr<SimulationVideoViewModel> m_model;
    bool m_renderingTypeEnabled = true;
};
