#pragma once

#include "common/errorreport.h"

#include <QString>

class QWidget;

namespace ValidationReport {

// Shows every message, each followed by a line break, in one critical box
// with the single button Ok, and waits for it. True when there is nothing to
// show.
bool show(QWidget* parent, const QString& title, const ErrorReport& report);

} // namespace ValidationReport
