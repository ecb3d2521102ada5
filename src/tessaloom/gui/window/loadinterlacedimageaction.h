#pragma once

#include "common/observer.h"

#include <QAction>

#include <memory>

class SimulationData;

// Picks an existing interlaced PNG as the image the simulation renders,
// without interlacing again. Does nothing until simulation data is handed
// over. GUI thread only.
class LoadInterlacedImageAction final : public QAction, public Observer<SimulationData> {
    Q_OBJECT
public:
    explicit LoadInterlacedImageAction(QWidget* parent);

    void setModel(const std::shared_ptr<SimulationData>& model) override { m_model = model; }
    void execute();

private:
    std::shared_ptr<SimulationData> m_model;
};
