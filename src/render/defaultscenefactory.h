#pragma once

#include "render/scenefactory.h"

#include "common/geometry/sphericallens.h"

#include <QColor>
#include <QString>

// The scene of a finished print: a camera in front of it, a uniform world, the print
// image as a self-luminous panel at z = 0 with a luminous frame ring around it, and a
// sheet of glass lenticules between camera and print. Lengths in one unit (inches).
// Keeps no pointer to any scene; each populateScene adds one complete set of nodes.
class DefaultSceneFactory final : public SceneFactory {
public:
    enum LensOrientation { Vertical = 0, Horizontal = 1 };

    DefaultSceneFactory(const SphericalLens& lens, double viewingDistance, double printWidth,
                        double printHeight, const QString& imagePath, double imageScale, double borderSize,
                        const QColor& borderColor, const QColor& backgroundColor,
                        LensOrientation orientation);

    // Leaves the scene empty, with a logged error, when the arguments would give
    // non-finite geometry or camera.
    void populateScene(ccl::Scene* scene) override;

private:
    bool argumentsGiveFiniteScene() const;
    float fieldOfView() const;

    SphericalLens lens;
    double viewingDistance;
    double printWidth;
    double printHeight;
    QString imagePath;
    double imageScale;
    double borderSize;
    QColor borderColor;
    QColor backgroundColor;
    LensOrientation orientation;
};
