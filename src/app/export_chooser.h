#pragma once

#include <QFileDialog>
#include <optional>
#include <string>

namespace tomil {

// Shows the platform's file chooser for the export to convert (titled ChooseExportTitle, XML files
// first, every file on request); returns the chosen file's absolute path in UTF-8, or nothing when
// the user cancels. The options are the dialog's (a test asks for Qt's own dialog, which it can
// drive).
std::optional<std::string> ChooseExportFile(QFileDialog::Options options = {});

}  // namespace tomil
