#pragma once

#include <QProxyStyle>

// Fusion wrapped so that Qt's standard icons come from the current icon theme
// by name. Owns its Fusion base style.
class CommonStyle : public QProxyStyle {
    Q_OBJECT

public:
    CommonStyle();
    ~CommonStyle() override;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The theme icon name that stands for a standard pixmap; empty for those left
    // to Fusion.
    static QString themeIconName(StandardPixmap standardIcon);
};
