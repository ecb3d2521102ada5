#pragma once

#include "render/defaultscenefactory.h"

#include "common/geometry/sphericallens.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A 2 x 2 inch print seen from 10 inches, its image written into a temporary folder.
class PrintScene {
public:
    enum Look {
        Clear, // a refractive index of 1: the sheet bends and reflects nothing
        Glass, // real glass in front of a white world: reflections make path-tracing noise
    };

    // Top-left red, top-right green, bottom-left blue, bottom-right white.
    static QImage quadrants(int side = 64) {
        QImage image(side, side, QImage::Format_RGB32);
        const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixelColor(x, y, colours[(y >= side / 2) * 2 + (x >= side / 2)]);
        return image;
    }

    explicit PrintScene(const QImage& image = quadrants())
        : m_path(m_folder.filePath("print.png")) {
        image.save(m_path);
    }

    std::unique_ptr<SceneFactory> factory(Look look = Clear) const {
        const bool glass = look == Glass;
        return std::make_unique<DefaultSceneFactory>(
            SphericalLens(0.1, 0.06, 0.165, glass ? 1.57 : 1.0, 0.9), 10.0, 2.0, 2.0, m_path, 1.0, 0.2,
            QColor(Qt::black), glass ? QColor(Qt::white) : QColor(Qt::black), DefaultSceneFactory::Vertical);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};
