#include "tessaloom/gui/dialogs/quiltviewmodelvalidator.h"

#include "tessaloom/gui/dialogs/quiltviewmodel.h"

#include <cstdint>

namespace {

constexpr unsigned minimumBlock = 20;
constexpr unsigned maximumBlock = 1200;
constexpr int maximumGridSide = 255;
constexpr std::uint64_t maximumSide = 144000;

// At most one message; the size when the text passed.
bool checkBlock(QList<QString>& messages, const QString& text, const QString& mandatory,
                const QString& notANumber, const QString& outOfRange, unsigned& size) {
    if (text.isEmpty()) {
        messages.append(mandatory);
        return false;
    }
    bool ok = false;
    size = text.toUInt(&ok, 10);
    if (!ok) {
        messages.append(notANumber);
        return false;
    }
    if (size < minimumBlock || size > maximumBlock) {
        messages.append(outOfRange);
        return false;
    }
    return true;
}

} // namespace

QuiltViewModelValidator::QuiltViewModelValidator(const std::shared_ptr<QuiltViewModel>& model,
                                                 QObject* parent)
    : QObject(parent)
    , m_model(model) {}

void QuiltViewModelValidator::validate() {
    if (!m_model)
        return;
    m_messages.clear();
    unsigned width = 0;
    unsigned height = 0;
    checkBlock(m_messages, m_model->blockWidth(), tr("Block width is mandatory."),
               tr("Block width is not a number."), tr("Block width must be between 20 and 1200 pixels."),
               width);
    checkBlock(m_messages, m_model->blockHeight(), tr("Block height is mandatory."),
               tr("Block height is not a number."), tr("Block height must be between 20 and 1200 pixels."),
               height);
    if (m_model->files().isEmpty() || m_model->cols() < 1 || m_model->rows() < 1)
        m_messages.append(tr("No images selected for the quilt."));
    else if (m_model->rows() > maximumGridSide || m_model->cols() > maximumGridSide)
        m_messages.append(tr("Quilt cannot have more than 255 rows or columns."));
    if (!m_messages.isEmpty())
        return;
    const QString tooLarge = QString::number(maximumSide);
    if (static_cast<std::uint64_t>(m_model->cols()) * width > maximumSide)
        m_messages.append(tr("Total image width cannot exceed %1 pixels.").arg(tooLarge));
    if (static_cast<std::uint64_t>(m_model->rows()) * height > maximumSide)
        m_messages.append(tr("Total image height cannot exceed %1 pixels.").arg(tooLarge));
}
