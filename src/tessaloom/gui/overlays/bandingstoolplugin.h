#pragma once

#include "common/observer.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <memory>
#include <optional>

class BandingsToggleAction;
class PrintData;

// The banding stripes a print is expected to show behind its lens sheet: alternating
// darkened and lightened bands one beat period wide, centred on the page, laid along
// the direction in which the lenses repeat. The print settings and their check live
// in its own toggle action, its only action. GUI thread only.
class BandingsToolPlugin final : public ImageWidgetPlugin, public Observer<PrintData> {
    Q_OBJECT
public:
    // More stripes than the checked settings can give: such a print is not drawn.
    static constexpr double MAX_STRIPES = 200000;
    // Each stripe darkens (even ones) or lightens (odd ones) by this alpha of black or white.
    static constexpr int BAND_ALPHA = 32;

    explicit BandingsToolPlugin(QObject* parent = nullptr);
    ~BandingsToolPlugin() override;

    void setModel(const std::shared_ptr<PrintData>& model) override;
    void reset();
    void paint(QPaintEvent* event) override;
    bool isValid() const override;
    ErrorReport getErrors() const override;

    BandingsToggleAction* toggleAction() const { return m_toggleAction; }
    // The host rectangles of the stripes, first to last, from the near to the far pixel
    // line both included; the even ones darken, the odd ones lighten. Empty when nothing
    // is drawn.
    QList<QRect> stripes() const;

private:
    // Stripe edges in pixels from the centre line along the axis, clipped to the picture.
    struct Layout {
        bool vertical = true;
        int centre = 0;
        int halfSize = 0;
        int acrossStart = 0;
        int acrossSize = 0;
        QList<int> edges;
    };

    void createActions();
    std::optional<Layout> layout() const;
    static QImage bandLine(const Layout& bands);

    BandingsToggleAction* m_toggleAction = nullptr;
};
