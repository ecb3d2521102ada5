#include "data/marginspositiondata.h"

#include <QCoreApplication>

MarginsPositionData::MarginsPositionData(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

// Built before any translator exists, so the labels keep their source text.
const MarginsPositionData MarginsPositionData::INSIDE(0, "INSIDE",
                                                      QCoreApplication::translate("QObject", "Inside"));
const MarginsPositionData MarginsPositionData::OUTSIDE(1, "OUTSIDE",
                                                       QCoreApplication::translate("QObject", "Outside"));
