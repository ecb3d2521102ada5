#include "tessaloom/gui/overlays/bandingstoggleaction.h"

#include "data/lensorientationdata.h"
#include "data/printdata.h"

#include <QIcon>

namespace {
const char* const VERTICAL_ICON = "bandings-vertical";
const char* const HORIZONTAL_ICON = "bandings-horizontal";
} // namespace

BandingsToggleAction::BandingsToggleAction(QObject* parent)
    : QAction(parent)
    , m_iconName(VERTICAL_ICON) {
    setCheckable(true);
    setChecked(false);
    setIcon(QIcon::fromTheme(m_iconName));
    setToolTip(tr("Show expected bandings"));
}

BandingsToggleAction::~BandingsToggleAction() = default;

void BandingsToggleAction::setModel(const std::shared_ptr<PrintData>& model) {
    if (m_printData)
        disconnect(m_printData.get(), nullptr, this, nullptr);
    m_printData = model;
    if (m_printData) {
        connect(m_printData.get(), &PrintData::dataChanged, this, &BandingsToggleAction::revalidate);
        connect(m_printData.get(), &PrintData::lensOrientationChanged, this, [this] {
            updateIcon();
            revalidate();
        });
    }
    m_validator.setModel(m_printData);
    updateIcon();
    revalidate();
}

void BandingsToggleAction::revalidate() {
    m_validator.validate();
    emit dataChanged();
}

bool BandingsToggleAction::isValid() const { return m_validator.isValid(); }

ErrorReport BandingsToggleAction::getErrors() const { return m_validator.getErrors(); }

void BandingsToggleAction::updateIcon() {
    if (!m_printData)
        return;
    m_iconName =
        m_printData->lensOrientation() == LensOrientationData::VERTICAL ? VERTICAL_ICON : HORIZONTAL_ICON;
    setIcon(QIcon::fromTheme(m_iconName));
}
