#pragma once

#include "tessaloom/gui/window/modeldialogaction.h"
#include "tessaloom/gui/dialogs/stereobasecalculatorwidget.h"
#include "data/stereobasedata.h"

// "Stereo base...": the stereo-base calculator on the project's data.
class StereoBaseAction final : public ModelDialogAction<StereoBaseData, StereoBaseCalculatorWidget> {
public:
    explicit StereoBaseAction(QWidget* parent)
        : ModelDialogAction(parent, tr("Stereo base..."), tr("Open stereo base calculator"),
                            QStringLiteral("stereo-base"), tr("Stereo base")) {}
};
