#pragma once

#include "tessaloom/gui/window/abstractimagesaction.h"

#include <memory>

class PrintData;

// "Add images...": appends the chosen files to the sequence of views.
class AddImagesAction final : public AbstractImagesAction {
    Q_OBJECT
public:
    explicit AddImagesAction(QWidget* parent);

    void setModel(const std::shared_ptr<PrintData>& print) override;
    void execute();

private:
    std::shared_ptr<PrintData> m_print;
};
