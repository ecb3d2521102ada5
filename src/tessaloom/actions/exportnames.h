#pragma once

#include <QStringList>

// The file-name stems of exported images, one for each view's file name, in
// list order and all different: the name without its extension; the whole name
// where two different files share that stem (a.jpg, a.png); "-2", "-3" where
// a stem still repeats (one file loaded twice).
namespace ExportNames {
QStringList stems(const QStringList& fileNames);
} // namespace ExportNames
