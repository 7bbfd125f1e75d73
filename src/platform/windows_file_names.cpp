#include "platform/windows_file_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/translation.h"

namespace tomil {
namespace {

constexpr std::string_view kRefusedCharacters = ":*?\"<>|";

// CONIN$ and CONOUT$ open the console's input and output, as CON does.
constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Windows counts the superscript digits of ISO 8859-1 (¹ ² ³, here in UTF-8) as digits in these
// names too. COM0 and LPT0 are opened as files in practice, but the documentation lists them among
// the reserved names, and Explorer refuses them: a file that the user could not handle is no
// output.
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

bool IsDeviceNumber(std::string_view number) {
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return std::find(kSuperscriptDigits.begin(), kSuperscriptDigits.end(), number) !=
         kSuperscriptDigits.end();
}

// Windows opens the device whatever extension follows the name, and ignores blanks before it.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = Upper(stem);
  if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return true;
  const std::string_view prefix = std::string_view(upper).substr(0, 3);
  return std::find(kNumberedDevices.begin(), kNumberedDevices.end(), prefix) !=
             kNumberedDevices.end() &&
         upper.size() > 3 && IsDeviceNumber(std::string_view(upper).substr(3));
}

}  // namespace

std::string WindowsFileNameProblem(std::string_view name) {
  // TRANSLATORS: what is wrong with a file name, completing "the name ..." or "the id ...".
  if (name.find_first_of("/\\") != std::string_view::npos)
    return Translate("holds a path delimiter");
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return Translate("holds a control character, which Windows does not accept in a file name");
    }
    if (kRefusedCharacters.find(c) != std::string_view::npos) {
      return Format(Translate("holds '%s', which Windows does not accept in a file name"),
                    std::string(1, c));
    }
  }
  if (IsDeviceName(name)) return Translate("names a Windows device, which cannot be a file's name");
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return Translate("ends with a dot or a blank, which Windows would drop from a file name");
  }
  return {};
}

}  // namespace tomil
