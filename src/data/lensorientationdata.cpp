#include "data/lensorientationdata.h"

#include <QCoreApplication>

LensOrientationData::LensOrientationData(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

// Built before any translator exists, so the labels keep their source text.
const LensOrientationData
    LensOrientationData::HORIZONTAL(0, "HORIZONTAL", QCoreApplication::translate("QObject", "Horizontal"));
const LensOrientationData LensOrientationData::VERTICAL(1, "VERTICAL",
                                                        QCoreApplication::translate("QObject", "Vertical"));
