#pragma once

#include <QString>

namespace tomil {

// ProgramTitle for Qt's strings: the title that captions the window's failure reports.
QString ApplicationTitle(const QString& programFile);

}  // namespace tomil
