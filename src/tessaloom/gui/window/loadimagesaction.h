#pragma once

#include "tessaloom/gui/window/abstractimagesaction.h"

#include <memory>

class PrintData;

// "Load images...": replaces the sequence of views with the chosen files.
class LoadImagesAction final : public AbstractImagesAction {
    Q_OBJECT
public:
    explicit LoadImagesAction(QWidget* parent);

    void setModel(const std::shared_ptr<PrintData>& print) override;
    void execute();

private:
    std::shared_ptr<PrintData> m_print;
};
