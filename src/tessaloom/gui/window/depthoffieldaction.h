#pragma once

#include "tessaloom/gui/window/modeldialogaction.h"
#include "tessaloom/gui/dialogs/depthoffieldcalculatorwidget.h"
#include "data/depthoffielddata.h"

// "Depth of field...": the lenticular depth-of-field calculator on the project's data.
class DepthOfFieldAction final : public ModelDialogAction<DepthOfFieldData, DepthOfFieldCalculatorWidget> {
public:
    explicit DepthOfFieldAction(QWidget* parent)
        : ModelDialogAction(parent, tr("Depth of field..."), tr("Open depth of field dialog"),
                            QStringLiteral("depth-of-field"), tr("Lenticular depth of field")) {}
};
