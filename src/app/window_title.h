#pragma once

#include <QString>

namespace tomil {

// The application's title, which captions its failure reports: the program file's name up to its
// first dot, in lower case after its first letter ("/opt/bin/TomilConv.x86" gives "Tomilconv").
QString ApplicationTitle(const QString& programFile);

}  // namespace tomil
