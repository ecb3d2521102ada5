#include "data/quiltlayout.h"

#include <QCoreApplication>

QuiltLayout::QuiltLayout(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

// Built before any translator exists, so the labels keep their source text.
const QuiltLayout QuiltLayout::TOP_DOWN(0, "TOP_DOWN", QCoreApplication::translate("QObject", "Top Down"));
const QuiltLayout QuiltLayout::BOTTOM_UP(1, "BOTTOM_UP", QCoreApplication::translate("QObject", "Bottom Up"));
