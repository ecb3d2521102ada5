#include "data/simulationdatavalidator.h"

#include "data/fieldchecks.h"
#include "data/lengthmessages.h"
#include "data/layoututils.h"
#include "data/projectdata.h"

#include "viewdecoder/viewdecoder.h"

#include <QFile>

#include <cmath>

SimulationDataValidator::SimulationDataValidator(std::shared_ptr<ProjectData> model, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model)) {}

SimulationDataValidator::~SimulationDataValidator() = default;

void SimulationDataValidator::validate() {
    if (!m_model)
        return;
    m_messages.clear();
    const PrintData& print = *m_model->print();
    const SimulationData& simulation = *m_model->simulation();
    const LengthMessages lengths;
    FieldChecks::number(m_messages, simulation.interlacingDistance(), 5, 200,
                        tr("Interlacing distance is mandatory."), tr("Interlacing distance is not a number."),
                        lengths.range(5, 200, tr("Interlacing distance must be between 5 and 200."),
                                      tr("Interlacing distance must be between %1 and %2 %3.")));
    FieldChecks::number(m_messages, simulation.angleOfView(), 10, 70, tr("Angle of view is mandatory."),
                        tr("Angle of view is not a number."), tr("Angle of view must be between 10 and 70."));
    FieldChecks::number(m_messages, simulation.refractiveIndex(), 1, 2, tr("Refractive index is mandatory."),
                        tr("Refractive index is not a number."),
                        tr("Refractive index must be between 1 and 2."));
    FieldChecks::number(m_messages, print.opticalPitch(), 1, 1000, tr("Optical pitch is mandatory."),
                        tr("Optical pitch is not a number."),
                        tr("Optical pitch must be between 1 and 1000."));
    FieldChecks::number(m_messages, print.horizontalResolution(), 10, 10353,
                        tr("Horizontal resolution is mandatory."),
                        tr("Horizontal resolution is not a number."),
                        tr("Horizontal resolution must be between 10 and 10353."));
    FieldChecks::number(m_messages, print.verticalResolution(), 10, 10353,
                        tr("Vertical resolution is mandatory."), tr("Vertical resolution is not a number."),
                        tr("Vertical resolution must be between 10 and 10353."));
    const QString minimumSize = FieldChecks::localeBound("0.5");
    FieldChecks::number(m_messages, print.width(), 0.5, 100, tr("Width is mandatory."),
                        tr("Width is not a number."),
                        lengths.range(0.5, 100, tr("Width must be between %1 and 100.").arg(minimumSize),
                                      tr("Width must be between %1 and %2 %3.")));
    FieldChecks::number(m_messages, print.height(), 0.5, 100, tr("Height is mandatory."),
                        tr("Height is not a number."),
                        lengths.range(0.5, 100, tr("Height must be between %1 and 100.").arg(minimumSize),
                                      tr("Height must be between %1 and %2 %3.")));
    if (!simulation.isRegistrationVisible())
        checkContentArea(print);
    checkInputImage(simulation.inputImageFileName());
}

// Hidden registration shows only the content area; inside margins that meet in
// the middle, or a content below one printer pixel, would leave an empty scene.
void SimulationDataValidator::checkContentArea(const PrintData& print) {
    const std::optional<double> width = FieldChecks::toNumber(print.width());
    const std::optional<double> height = FieldChecks::toNumber(print.height());
    const std::optional<double> horizontal = FieldChecks::toNumber(print.horizontalResolution());
    const std::optional<double> vertical = FieldChecks::toNumber(print.verticalResolution());
    if (!width || !height || !horizontal || !vertical || *width <= 0 || *height <= 0)
        return;
    const bool inside = print.marginsPosition() == MarginsPositionData::INSIDE;
    const auto noRoom = [inside](double page, const QString& margin) {
        return inside && !(page - 2 * FieldChecks::toNumberOrZero(margin) > 0);
    };
    const PageLayout layout = LayoutUtils::convert(print);
    const auto noPixel = [](double length, double resolution) {
        return std::round(length * resolution) == 0;
    };
    const bool noWidth = noRoom(*width, print.marginWidth());
    const bool noHeight = noRoom(*height, print.marginHeight());
    const bool tooSmall =
        noPixel(layout.getContentWidth(), *horizontal) || noPixel(layout.getContentHeight(), *vertical);
    if (noWidth || (tooSmall && !noHeight))
        m_messages.append(tr("Margin left/right leaves no room for the image."));
    if (noHeight)
        m_messages.append(tr("Margin top/bottom leaves no room for the image."));
}

// Only the format is probed; decoding waits for the render.
void SimulationDataValidator::checkInputImage(const QString& fileName) {
    if (fileName.isEmpty())
        m_messages.append(tr("No interlaced image loaded."));
    else if (!QFile::exists(fileName))
        m_messages.append(tr("Interlaced image not found."));
    else if (!ViewDecoder::inspect(fileName))
        m_messages.append(tr("Invalid interlaced image."));
}
