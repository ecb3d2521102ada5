#include "tessaloom/gui/dialogs/simulationvideoviewmodelvalidator.h"

#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"

namespace {
constexpr int MinFrames = 1;
constexpr int MaxFrames = 100;
} // namespace

SimulationVideoViewModelValidator::SimulationVideoViewModelValidator(const SimulationVideoViewModel* model,
                                                                     QObject* parent)
    : QObject(parent)
    , m_model(model) {}

void SimulationVideoViewModelValidator::validate() {
    if (!m_model)
        return;
    m_messages.clear();
    if (m_model->isAutoFramesEnabled()) {
        // The render job counts frames unsigned: a sweep of no frames would
        // turn into billions of renders.
        if (m_model->autoFrames() < MinFrames)
            m_messages.append(tr("Automatic frames must be at least 1."));
        return;
    }
    const QString message = typedFramesMessage();
    if (!message.isEmpty())
        m_messages.append(message);
}

QString SimulationVideoViewModelValidator::typedFramesMessage() const {
    const QString text = m_model->frames();
    if (text.isEmpty())
        return tr("Frames is mandatory.");
    bool ok = false;
    const int frames = text.toInt(&ok, 10);
    if (!ok)
        return tr("Frames not an integer.");
    if (frames < MinFrames || frames > MaxFrames)
        return tr("Frames must be between 1 and 100.");
    return {};
}
