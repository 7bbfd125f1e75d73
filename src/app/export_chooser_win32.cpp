#include "app/export_chooser_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "app/choose_export.h"
#include "base/errors.h"
#include "base/translation.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

// The chooser's filter: pairs of a name and a pattern, each ended by a null character, and one more
// at the end.
std::wstring Filter() {
  std::wstring filter = Widen(ExportFilesName()) + L" (*.xml)";
  filter += L'\0';
  filter += L"*.xml";
  filter += L'\0';
  filter += Widen(AllFilesName()) + L" (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  return filter;
}

// The user's documents; empty when the system cannot tell them.
std::string DocumentsFolder() {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
    folder = Narrow(path);
  }
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::string> ChooseExportFile() {
  // Room for the longest path the system takes.
  std::wstring file(32768, L'\0');
  const std::wstring filter = Filter();
  const std::wstring title = Widen(ChooseExportTitle());
  const std::wstring folder = Widen(ChooserFolder(DocumentsFolder()));
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof choice;
  choice.lpstrFilter = filter.c_str();
  choice.nFilterIndex = 1;
  choice.lpstrFile = file.data();
  choice.nMaxFile = static_cast<DWORD>(file.size());
  choice.lpstrTitle = title.c_str();
  if (!folder.empty()) choice.lpstrInitialDir = folder.c_str();
  choice.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameW(&choice)) {
    file.resize(wcslen(file.c_str()));
    return Narrow(file);
  }
  const DWORD error = CommDlgExtendedError();
  if (error == 0) return std::nullopt;
  throw Error(
      Format(Translate("cannot show the file chooser: GetOpenFileNameW failed with error %s"),
             std::to_string(error)));
}

}  // namespace tomil
