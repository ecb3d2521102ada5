#include "video/videoencoder.h"

#include "video/framestore.h"

#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QObject>

VideoEncoder::VideoEncoder()
    : m_statusController(std::make_shared<StatusController>()) {}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::setStatusController(std::shared_ptr<StatusController> statusController) {
    m_statusController = std::move(statusController);
}

void VideoEncoder::fail(const QString& message) {
    if (m_errorString.isEmpty())
        m_errorString = message;
    if (m_statusController)
        m_statusController->setStatus(StatusBuilder::builder()
                                          ->setMessage(message)
                                          ->setDescription(message)
                                          ->setState(Status::Failed)
                                          ->build());
}

void VideoEncoder::encodeStoredFrames(
    const FrameStore& frames, bool backAndForth,
    const std::function<void(const QImage& image, qsizetype index)>& encode) {
    const QList<QString> order = frames.encodingOrder(backAndForth);
    const qsizetype total = order.size();
    for (qsizetype i = 0; i < total; ++i) {
        if (m_statusController && m_statusController->isInterrupted())
            break;
        if (m_statusController)
            m_statusController->setStatus(
                StatusBuilder::builder()
                    ->setValue(static_cast<std::uint8_t>(static_cast<int>((i + 1) * 100.0 / total)))
                    ->setDescription(QObject::tr("Encoding"))
                    ->setMessage(QObject::tr("Encoding image %1 of %2").arg(i + 1).arg(total))
                    ->setInterruptible(true)
                    ->setState(Status::Running)
                    ->build());
        // An unreadable frame (logged by the store) is skipped; the others keep their time stamps.
        const QImage image = frames.load(order[i]);
        if (!image.isNull())
            encode(image, i);
    }
}
