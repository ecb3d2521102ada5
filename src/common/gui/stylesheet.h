#pragma once

#include <QString>

class QApplication;

namespace StyleSheet {

// Sets the sheet read from the resource (Latin-1) on the application; a null
// application or a resource that does not open changes nothing.
void apply(QApplication* application, const QString& resource);

} // namespace StyleSheet
