#include "data/interlacingvalidator.h"

#include "data/fieldchecks.h"
#include "data/lengthmessages.h"
#include "data/layoututils.h"
#include "data/projectdata.h"

namespace {
// The print settings panel offers 1 to 10 copies each way.
constexpr int maximumCopies = 10;
} // namespace

InterlacingValidator::InterlacingValidator(std::shared_ptr<ProjectData> project, QObject* parent)
    : QObject(parent)
    , m_project(std::move(project)) {}

InterlacingValidator::~InterlacingValidator() = default;

void InterlacingValidator::validate() {
    if (!m_project)
        return;
    m_messages.clear();
    const PrintData& print = *m_project->print();
    const LengthMessages lengths;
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
                        tr("Height not a number."),
                        lengths.range(0.5, 100, tr("Height must be between %1 and 100.").arg(minimumSize),
                                      tr("Height must be between %1 and %2 %3.")));
    checkMargins();
    checkCopies();
    checkMechanicalPitch();
    checkBlending();
    checkViews();
    if (m_messages.isEmpty())
        checkPixelSize();
}

// Empty margins mean none. Negative margins would shrink the page, and inside
// margins that meet in the middle leave no room for the picture.
void InterlacingValidator::checkMargins() {
    const PrintData& print = *m_project->print();
    const bool inside = print.marginsPosition() == MarginsPositionData::INSIDE;
    const auto check = [&](const QString& text, const QString& pageText, const QString& notANumber,
                           const QString& negative, const QString& noRoom) {
        if (text.isEmpty())
            return;
        const std::optional<double> margin = FieldChecks::toNumber(text);
        if (!margin) {
            m_messages.append(notANumber);
            return;
        }
        if (*margin < 0) {
            m_messages.append(negative);
            return;
        }
        const std::optional<double> page = FieldChecks::toNumber(pageText);
        if (inside && page && *page > 0 && !(*page - 2 * *margin > 0))
            m_messages.append(noRoom);
    };
    check(print.marginWidth(), print.width(), tr("Margin left/right is not a number."),
          tr("Margin left/right must not be negative."),
          tr("Margin left/right leaves no room for the image."));
    check(print.marginHeight(), print.height(), tr("Margin top/bottom is not a number."),
          tr("Margin top/bottom must not be negative."),
          tr("Margin top/bottom leaves no room for the image."));
}

void InterlacingValidator::checkCopies() {
    const PrintData& print = *m_project->print();
    FieldChecks::range(m_messages, print.rows(), 1, maximumCopies, tr("Rows must be between 1 and 10."));
    FieldChecks::range(m_messages, print.cols(), 1, maximumCopies, tr("Columns must be between 1 and 10."));
}

// The mechanical pitch only matters with more than one column of copies. Equal
// pitches would put the viewer at infinity, so the mechanical one must be larger.
void InterlacingValidator::checkMechanicalPitch() {
    const PrintData& print = *m_project->print();
    if (print.cols() <= 1)
        return;
    if (!FieldChecks::number(m_messages, print.mechanicalPitch(), 1, 1000,
                             tr("Mechanical pitch is mandatory."), tr("Mechanical pitch is not a number."),
                             tr("Mechanical pitch must be between 1 and 1000.")))
        return;
    const double optical = FieldChecks::toNumberOrZero(print.opticalPitch());
    const double mechanical = FieldChecks::toNumberOrZero(print.mechanicalPitch());
    if (!(mechanical > optical))
        m_messages.append(tr("Mechanical pitch must be greater than optical pitch."));
}

// Side images get no weight of their own; at least one view must stay between
// them. The weight shapes a curve on 0 .. 1 and must stay in that range.
void InterlacingValidator::checkBlending() {
    const ImageData& image = *m_project->print()->image();
    const FilesData& files = *image.files();
    const int enabled = static_cast<int>(files.size()) - files.getTotalDisabledImages();
    if (FieldChecks::range(m_messages, image.sideImagesToBlend(), 0, 100,
                           tr("Side images to blend must be between 0 and 100")) &&
        enabled > 0 && !(2 * image.sideImagesToBlend() < enabled))
        m_messages.append(tr("Side images to blend must be fewer than half the number of enabled images."));
    FieldChecks::number(m_messages, image.transitionCurveWeight(), 0, 1,
                        tr("Transition curve weight is mandatory."),
                        tr("Transition curve weight is not a number."),
                        tr("Transition curve weight must be between 0 and 1."));
}

void InterlacingValidator::checkViews() {
    const FilesData& files = *m_project->print()->image()->files();
    if (files.isEmpty())
        m_messages.append(tr("No images loaded."));
    else if (files.getTotalDisabledImages() == files.size())
        m_messages.append(tr("No images enabled."));
}

// The whole page, margins included, must stay within the largest image the
// program writes.
void InterlacingValidator::checkPixelSize() {
    const PrintData& print = *m_project->print();
    const PageLayout layout = LayoutUtils::convert(print);
    const QString limit = FieldChecks::pixelLimitText();
    if (FieldChecks::exceedsPixelLimit(layout.getTotalWidth(),
                                       FieldChecks::toNumberOrZero(print.horizontalResolution())))
        m_messages.append(tr("Total image width including margins cannot exceed %1 pixels.").arg(limit));
    if (FieldChecks::exceedsPixelLimit(layout.getTotalHeight(),
                                       FieldChecks::toNumberOrZero(print.verticalResolution())))
        m_messages.append(tr("Total image height including margins cannot exceed %1 pixels.").arg(limit));
}
