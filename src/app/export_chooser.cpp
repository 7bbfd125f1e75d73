#include "app/export_chooser.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "app/choose_export.h"

namespace tomil {

std::optional<std::string> ChooseExportFile(QFileDialog::Options options) {
  QFileDialog dialog(nullptr, QString::fromStdString(ChooseExportTitle()));
  dialog.setOptions(options);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const std::string folder = ChooserFolder(documents.toStdString());
  if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters({QString::fromStdString(ExportFilesName()) + QStringLiteral(" (*.xml)"),
                         QString::fromStdString(AllFilesName()) + QStringLiteral(" (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFileInfo(dialog.selectedFiles().front()).absoluteFilePath().toStdString();
}

}  // namespace tomil
