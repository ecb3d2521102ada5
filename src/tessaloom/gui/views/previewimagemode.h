#pragma once

#include <QMetaType>

// Which picture of the current view the thumbnail preview shows. The list-model role
// announcing that picture is 261 + 2 x the mode.
enum PreviewImageMode { NORMAL = 0, DEPTH = 1, REFOCUSED = 2 };

Q_DECLARE_METATYPE(PreviewImageMode)
