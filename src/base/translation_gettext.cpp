// Translation on Linux: the C library's gettext, with the catalogues installed beside the program.

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "base/translation.h"

namespace tomil {

namespace {

constexpr const char* kDomain = "tomilconv";

// The catalogues sit in share/locale beside the program's folder: the build's bin/ and share/,
// the portable archive's, and /usr/bin beside /usr/share when installed. A program whose own file
// cannot be found looks where the build installs them.
std::string CatalogueFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return TOMIL_LOCALEDIR;
  return (program.parent_path().parent_path() / "share" / "locale").string();
}

}  // namespace

void StartTranslation(const std::string& catalogue_folder) {
  // Only the language of messages follows the user: numbers, texts' classes and the rest of the
  // C library, and so libxml2 and file names, keep the "C" locale's behaviour.
  std::setlocale(LC_MESSAGES, "");
  const std::string folder = catalogue_folder.empty() ? CatalogueFolder() : catalogue_folder;
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Translate(const char* message) { return dgettext(kDomain, message); }

const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t count) {
  // gettext takes an unsigned long, which on Linux holds any count.
  return dngettext(kDomain, singular, plural, static_cast<unsigned long>(count));
}

}  // namespace tomil
