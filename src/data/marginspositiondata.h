#pragma once

#include "common/enum.h"

#include <QString>

// Whether a print's margins are taken from its size or added around it.
class MarginsPositionData final : public Enum<MarginsPositionData> {
public:
    static const MarginsPositionData INSIDE;
    static const MarginsPositionData OUTSIDE;

private:
    MarginsPositionData(int id, const QString& name, const QString& label);
};
