#pragma once

#include "common/gui/commonstyle.h"

// The light look: Fusion's own palette and the light style sheet.
class LightStyle final : public CommonStyle {
    Q_OBJECT

public:
    LightStyle() = default;
    ~LightStyle() override;

    void polish(QApplication* application) override;
    void polish(QPalette& palette) override;

    using CommonStyle::polish;
};
