#include "tessaloom/gui/window/mechanicalpitchtestaction.h"

#include "tessaloom/gui/dialogs/mechanicalpitchtestwidget.h"
#include "common/statuscontroller.h"
#include "data/mechanicalpitchtestdata.h"
#include "interlacer/mechanicalpitchtestworker.h"
#include "interlacer/mechanicalpitchtestworkerpayload.h"

MechanicalPitchTestAction::MechanicalPitchTestAction(QWidget* parent)
    : PitchTestAction(parent, QStringLiteral("mechanical-pitch-test"), tr("Mechanical pitch test")) {
    setText(tr("Mechanical pitch test..."));
    setStatusTip(tr("Open mechanical pitch test dialog"));
}

bool MechanicalPitchTestAction::collectData() {
    auto* content = new MechanicalPitchTestWidget();
    content->setModel(m_model);
    return runDialog(content);
}

MechanicalPitchTestWorkerPayload MechanicalPitchTestAction::createPayload(const MechanicalPitchTestData& data,
                                                                          const QString& outputFile) {
    MechanicalPitchTestWorkerPayload::Data fields;
    fields.outputFile = outputFile;
    fields.lensSizeStart = 1.0 / data.startPitch().toDouble();
    fields.lensSizeEnd = 1.0 / data.endPitch().toDouble();
    fields.horizontalResolution = data.horizontalResolution().toDouble();
    fields.verticalResolution = data.verticalResolution().toDouble();
    fields.width = data.width().toDouble();
    fields.height = data.height().toDouble();
    return MechanicalPitchTestWorkerPayload(std::move(fields));
}

void MechanicalPitchTestAction::createPitchTest(const QString& outputFile) {
    if (!m_model)
        return;
    auto controller = std::make_shared<StatusController>();
    auto* worker = new MechanicalPitchTestWorker(createPayload(*m_model, outputFile));
    worker->setStatusController(controller);
    startJob(worker, [worker] { worker->onStarted(); }, controller);
}
