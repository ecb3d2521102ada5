#pragma once

#include "common/enum.h"

#include <QString>

// Direction of the lenticules as seen on the print.
class LensOrientationData final : public Enum<LensOrientationData> {
public:
    static const LensOrientationData HORIZONTAL;
    static const LensOrientationData VERTICAL;

private:
    LensOrientationData(int id, const QString& name, const QString& label);
};
