#include "tessaloom/gui/window/opticalpitchtestaction.h"

#include "tessaloom/gui/dialogs/opticalpitchtestwidget.h"
#include "common/statuscontroller.h"
#include "data/opticalpitchtestdata.h"
#include "interlacer/opticalpitchtestworker.h"
#include "interlacer/opticalpitchtestworkerpayload.h"

OpticalPitchTestAction::OpticalPitchTestAction(QWidget* parent)
    : PitchTestAction(parent, QStringLiteral("optical-pitch-test"), tr("Optical pitch test")) {
    setText(tr("Optical pitch test..."));
    setStatusTip(tr("Open optical pitch test dialog"));
}

bool OpticalPitchTestAction::collectData() {
    auto* content = new OpticalPitchTestWidget();
    content->setModel(m_model);
    return runDialog(content);
}

OpticalPitchTestWorkerPayload OpticalPitchTestAction::createPayload(const OpticalPitchTestData& data,
                                                                    const QString& outputFile) {
    OpticalPitchTestWorkerPayload::Data fields;
    fields.outputFile = outputFile;
    // Exactly the stored key: any other text, also in other letter case, means colour.
    fields.type = data.type() == QLatin1String("BLACK_AND_WHITE") ? ColorImageType::BLACK_AND_WHITE
                                                                  : ColorImageType::COLOR;
    fields.cellSizeStart = 1.0 / data.startPitch().toDouble();
    fields.cellSizeEnd = 1.0 / data.endPitch().toDouble();
    fields.horizontalResolution = data.horizontalResolution().toDouble();
    fields.verticalResolution = data.verticalResolution().toDouble();
    fields.width = data.width().toDouble();
    fields.height = data.height().toDouble();
    return OpticalPitchTestWorkerPayload(std::move(fields));
}

void OpticalPitchTestAction::createPitchTest(const QString& outputFile) {
    if (!m_model)
        return;
    auto controller = std::make_shared<StatusController>();
    auto* worker = new OpticalPitchTestWorker(createPayload(*m_model, outputFile));
    worker->setStatusController(controller);
    startJob(worker, [worker] { worker->onStarted(); }, controller);
}
