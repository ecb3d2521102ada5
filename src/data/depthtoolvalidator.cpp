/*
 * Checks whether a project can be measured by the depth overlay, using fields from both its print
 * data and its simulation data. The lens orientation decides whether the other checks run. Past
 * that point each check runs whatever the others found and adds at most one message, so m_messages
 * lists the problems in call order. Setting a model or editing a field does not trigger a run.
 */
#include "data/depthtoolvalidator.h"

#include "data/fieldchecks.h"
#include "data/lengthmessages.h"
#include "data/projectdata.h"

DepthToolValidator::DepthToolValidator(QObject* parent)
    : QObject(parent) {}

DepthToolValidator::~DepthToolValidator() = default;

void DepthToolValidator::setModel(std::shared_ptr<ProjectData> model) { m_model = std::move(model); }

void DepthToolValidator::validate() {
    // Without a model the previous messages are kept, since the clear comes later.
    if (!m_model)
        return;
    m_messages.clear();
    // A project must carry both parts, as they are dereferenced directly. The references stay
    // within this call, while m_model keeps the project alive.
    const PrintData& print = *m_model->print();
    const SimulationData& simulation = *m_model->simulation();
    // With another orientation this is the only message; the fields are not examined until the
    // orientation is vertical.
    if (print.lensOrientation() != LensOrientationData::VERTICAL) {
        m_messages.append(tr("Working with vertical lens orientation only."));
        return;
    }
    const LengthMessages lengths;
    // Limits are inclusive: 5 and 200 pass, 4.9 gets the range text.
    FieldChecks::number(m_messages, simulation.interlacingDistance(), 5, 200,
                        tr("Interlacing distance is mandatory."), tr("Interlacing distance is not a number."),
                        lengths.range(5, 200, tr("Interlacing distance must be between 5 and 200."),
                                      tr("Interlacing distance must be between %1 and %2 %3.")));
    // This angle comes from the simulation data, not from the depth-of-field calculator, which has
    // a field of the same name.
    FieldChecks::number(m_messages, simulation.angleOfView(), 10, 70, tr("Angle of view is mandatory."),
                        tr("Angle of view is not a number."), tr("Angle of view must be between 10 and 70."));
    FieldChecks::number(m_messages, print.opticalPitch(), 1, 1000, tr("Optical pitch is mandatory."),
                        tr("Optical pitch is not a number."),
                        tr("Optical pitch must be between 1 and 1000."));
    FieldChecks::number(m_messages, print.horizontalResolution(), 10, 10353,
                        tr("Horizontal resolution is mandatory."),
                        tr("Horizontal resolution is not a number."),
                        tr("Horizontal resolution must be between 10 and 10353."));
    const QString minimumSize = FieldChecks::localeBound("0.5");
    FieldChecks::number(m_messages, print.width(), 0.5, 100, tr("Width is mandatory."),
                        tr("Width is not a number."),
                        lengths.range(0.5, 100, tr("Width must be between %1 and 100.").arg(minimumSize),
                                      tr("Width must be between %1 and %2 %3.")));
    FieldChecks::number(m_messages, print.height(), 0.5, 100, tr("Height is mandatory."),
                        tr("Height is not a number."),
                        lengths.range(0.5, 100, tr("Height must be between %1 and 100.").arg(minimumSize),
                                      tr("Height must be between %1 and %2 %3.")));
    // Counts list entries only: none or one adds the message, two are enough.
    if (print.image()->files()->size() < 2)
        m_messages.append(tr("Minimum 2 images required."));
}
