#pragma once

#include "common/enum.h"

#include <QString>

// Order in which the rows of a quilt are filled with the views.
class QuiltLayout final : public Enum<QuiltLayout> {
public:
    static const QuiltLayout TOP_DOWN;
    static const QuiltLayout BOTTOM_UP;

private:
    QuiltLayout(int id, const QString& name, const QString& label);
};
