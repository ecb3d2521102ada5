#pragma once

#include "common/enum.h"

#include <QString>

// Shape of the transition curve between neighbouring views.
class TransitionType final : public Enum<TransitionType> {
public:
    static const TransitionType SMOOTH;
    static const TransitionType PIECEWISE;

private:
    TransitionType(int id, const QString& name, const QString& label);
};
