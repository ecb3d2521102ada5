#include "video/videoencoder.h"

#include "common/statuscontroller.h"

VideoEncoder::VideoEncoder()
    : m_statusController(std::make_shared<StatusController>()) {}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::setStatusController(std::shared_ptr<StatusController> statusController) {
    m_statusController = std::move(statusController);
}
