#pragma once

#include "tessaloom/actions/offlinerender.h"

#include "render/cameracontroller.h"
#include "render/scenefactory.h"

#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

#include <functional>
#include <memory>
#include <set>

// Stands in for the offline renderer and denoiser of a job: records each call
// with the camera's pose, reports the given inner values while it works,
// returns flat images (or none), and can interrupt a controller in a given
// render, as the cancel button would. The record outlives the render, which
// the job owns. A camera at z = -distance with a 40 degree field of view.
class FakeOfflineRender final : public OfflineRender {
public:
    struct Render {
        float rotation;
        CameraController::RotationAxis axis;
        QSize size;
        float zoom;
        float panX;
        float panY;
    };
    struct Record {
        QList<Render> renders;
        int denoises = 0;
        std::set<int> nullRenders;           // render calls (from 0) that give no image
        int interruptInRender = -1;          // render call in which `interrupt` is interrupted
        std::shared_ptr<StatusController> interrupt;
        QList<int> innerValues;              // reported on the inner controller in every step
        std::shared_ptr<StatusController> inner;
        std::function<QImage(int call)> image = [](int) { return flat(Qt::gray); };

        static QImage flat(const QColor& color, QSize size = {8, 6}) {
            QImage image(size, QImage::Format_RGB888);
            image.fill(color);
            return image;
        }
    };

    explicit FakeOfflineRender(std::shared_ptr<Record> record, double distance = 25.0)
        : m_record(std::move(record))
        , m_controller(std::make_shared<CameraController>()) {
        m_camera.set(*m_camera.type->find_input(ccl::ustring("fov")), 0.6981317f);
        m_camera.set(*m_camera.type->find_input(ccl::ustring("matrix")),
                     ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -static_cast<float>(distance)));
        m_controller->setCamera(&m_camera);
    }

    // A factory for the actions' render seam that hands out fakes sharing one record.
    static auto factory(std::shared_ptr<Record> record, std::shared_ptr<int> samples = nullptr) {
        return [record, samples](std::unique_ptr<SceneFactory>,
                                 unsigned short count) -> std::unique_ptr<OfflineRender> {
            if (samples)
                *samples = count;
            return std::make_unique<FakeOfflineRender>(record);
        };
    }

    void setStatusController(std::shared_ptr<StatusController> controller) override {
        m_record->inner = std::move(controller);
    }

    QImage render(int width, int height) override {
        const int call = static_cast<int>(m_record->renders.size());
        m_record->renders.append({m_controller->rotation(), m_controller->rotationAxis(),
                                  QSize(width, height), m_controller->zoom(), m_controller->panX(),
                                  m_controller->panY()});
        reportInner();
        if (call == m_record->interruptInRender && m_record->interrupt)
            m_record->interrupt->interrupt();
        if (m_record->nullRenders.contains(call) || (m_record->inner && m_record->inner->isInterrupted()))
            return {};
        return m_record->image(call).scaled(width, height);
    }

    QImage denoise(const QImage& image) override {
        ++m_record->denoises;
        reportInner();
        return image;
    }

    std::shared_ptr<CameraController> cameraController() const override { return m_controller; }

private:
    void reportInner() {
        if (!m_record->inner)
            return;
        for (int value : m_record->innerValues)
            m_record->inner->setStatus(StatusBuilder::builder()
                                           ->setValue(static_cast<std::uint8_t>(value))
                                           ->setDescription(QStringLiteral("inner"))
                                           ->setState(Status::Running)
                                           ->build());
    }

    std::shared_ptr<Record> m_record;
    ccl::Camera m_camera;
    std::shared_ptr<CameraController> m_controller;
};
