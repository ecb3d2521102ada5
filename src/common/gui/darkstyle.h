#pragma once

#include "common/gui/commonstyle.h"

// The dark look: a dark palette, the dark style sheet and flat grey disabled icons.
class DarkStyle final : public CommonStyle {
    Q_OBJECT

public:
    DarkStyle() = default;
    ~DarkStyle() override;

    void polish(QApplication* application) override;
    void polish(QPalette& palette) override;
    QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;

    using CommonStyle::polish;
};
