#include "data/transitiontype.h"

#include <QCoreApplication>

TransitionType::TransitionType(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

// Built before any translator exists, so the labels keep their source text.
const TransitionType TransitionType::SMOOTH(0, "SMOOTH", QCoreApplication::translate("QObject", "Smooth"));
const TransitionType TransitionType::PIECEWISE(1, "PIECEWISE",
                                               QCoreApplication::translate("QObject", "Piecewise"));
