#include "app/window_title.h"

#include "app/program_title.h"

namespace tomil {

QString ApplicationTitle(const QString& programFile) {
  return QString::fromStdString(ProgramTitle(programFile.toStdString()));
}

}  // namespace tomil
