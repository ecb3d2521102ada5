#pragma once

#include "support/recordingpaintdevice.h"
#include "tessaloom/gui/dialogs/dialogsfixture.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "data/simulationdata.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

// An 8 x 6 in page without margins, 60 lpi at 720 ppi, seen from 20 in over 40 degrees, shown as a
// 400 x 300 picture (50 pixels to the inch) centred in a 420 x 320 host: the page centre is at
// (210, 160). Three views; the left eye sees row 0, the right eye row 2. After the reset the
// crosses stand at (-2, 0, 0) and (2, 0, 0), on the host at (110, 160) and (310, 160).
struct DepthBench {
    struct Inputs {
        QString pitch = "60";
        QString resolution = "720";
        QString angle = "40";
        QString distance = "20";
        // One view per letter; a lower-case letter is disabled.
        QString views = "ABC";
        QSize picture = QSize(400, 300);
    };

    static std::shared_ptr<ProjectData> makeProject(const Inputs& inputs) {
        auto project = std::make_shared<ProjectData>();
        const auto print = project->print();
        print->setWidth("8");
        print->setHeight("6");
        print->setMarginWidth("0");
        print->setMarginHeight("0");
        print->setOpticalPitch(inputs.pitch);
        print->setHorizontalResolution(inputs.resolution);
        project->simulation()->setAngleOfView(inputs.angle);
        project->simulation()->setInterlacingDistance(inputs.distance);
        for (const QChar letter : inputs.views) {
            print->image()->files()->append(std::make_shared<FileData>());
            const auto& file =
                print->image()->files()->item(static_cast<int>(print->image()->files()->size() - 1));
            file->setFileName(QString(letter.toUpper()));
            file->setEnabled(letter.isUpper());
        }
        return project;
    }

    DepthBench()
        : DepthBench(Inputs{}) {}
    explicit DepthBench(const Inputs& inputs) {
        project = makeProject(inputs);
        host.resize(420, 320);
        host.setAlignment(Qt::AlignCenter);
        if (!inputs.picture.isEmpty()) {
            QPixmap pixmap(inputs.picture);
            pixmap.fill(Qt::darkGray);
            host.setPixmap(pixmap);
        }
        host.addPlugin(tool);
        tool->setLeftIndex(0);
        tool->setRightIndex(2);
        tool->setModel(project);
        tool->setEnabled(true);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), host.mapToGlobal(QPointF(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&host, &event);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void dragFrom(QPoint from, QPoint to) {
        hover(from);
        press(from);
        drag(to);
        release(to);
    }
    // Returns whether a tool accepted the event.
    bool wheel(QPoint angleDelta, QPoint pixelDelta = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The tool measures from the last pointer move, not from the wheel's own position.
        const QPointF at(210, 160);
        QWheelEvent event(at, host.mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&host, &event);
        return event.isAccepted();
    }
    std::unique_ptr<RecordingPaintDevice> record() {
        auto device = std::make_unique<RecordingPaintDevice>(host.size());
        QPainter painter(device.get());
        host.render(&painter);
        painter.end();
        return device;
    }
    double parallaxOf(int cross) const { return tool->depthToParallax(tool->crosses()[cross].z); }

    // Before the tool, which follows the length unit from its construction.
    TemporarySettings settings;
    std::shared_ptr<ProjectData> project;
    ImageWidget host;
    DepthToolPlugin* tool = new DepthToolPlugin;
};

// The host positions of the two crosses after a reset.
inline const QPoint FIRST_CROSS(110, 160);
inline const QPoint SECOND_CROSS(310, 160);
