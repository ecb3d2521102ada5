#include "common/gui/darkstyle.h"

#include "common/gui/stylesheet.h"

#include <QImage>

DarkStyle::~DarkStyle() = default;

void DarkStyle::polish(QApplication* application) {
    StyleSheet::apply(application, QStringLiteral(":/icons/dark-style/style.qss"));
}

void DarkStyle::polish(QPalette& palette) {
    const QColor window(53, 53, 53);
    const QColor highlight(42, 130, 218);
    const QColor disabledText(127, 127, 127);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, window);
    palette.setColor(QPalette::Text, Qt::white);
    // Fusion's own placeholder grey is dark ink, unreadable on the dark fields.
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Dark, QColor(35, 35, 35));
    palette.setColor(QPalette::Shadow, QColor(20, 20, 20));
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(66, 66, 66));
}

QPixmap DarkStyle::generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                       const QStyleOption* option) const {
    if (iconMode != QIcon::Disabled)
        return CommonStyle::generatedIconPixmap(iconMode, pixmap, option);
    // Light ink dimmed by Fusion stays too bright on a dark window: a flat grey
    // silhouette keeps only the shape.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0xFF000000u) | 0x808080u;
    }
    // Kept unpremultiplied so that the grey survives exactly under partial alpha.
    return QPixmap::fromImage(image, Qt::NoFormatConversion);
}
