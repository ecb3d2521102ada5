#pragma once

#include <QMetaType>

// Which of two previews or strips is meant: the single-view one or the anaglyph one.
enum PreviewMode { FIRST = 0, SECOND = 1 };

// How a split preview divides its area: a vertical divider (first left) or a
// horizontal one (first above).
enum SplitOrientation { VERTICAL_SPLIT = 0, HORIZONTAL_SPLIT = 1 };

Q_DECLARE_METATYPE(PreviewMode)
Q_DECLARE_METATYPE(SplitOrientation)
