// Translation on Windows: the catalogue built into the program as a resource, chosen by the user's
// interface language.

#include "base/translation.h"

#include <windows.h>

#include <memory>

#include "base/mo_catalogue.h"

namespace tomil {

namespace {

// The catalogue of the user's language, set once at the start.
std::unique_ptr<MoCatalogue> catalogue;

// The bytes of the program's resource of that name, which live as long as the program.
std::string_view ResourceBytes(const wchar_t* name) {
  HRSRC resource = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  if (loaded == nullptr) return {};
  const void* data = LockResource(loaded);
  if (data == nullptr) return {};
  return {static_cast<const char*>(data), SizeofResource(nullptr, resource)};
}

}  // namespace

void StartTranslation(const std::string& /*catalogue_folder*/) {
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_RUSSIAN) return;
  auto russian = std::make_unique<MoCatalogue>(ResourceBytes(L"TOMIL_CATALOGUE_RU"));
  if (!russian->Empty()) catalogue = std::move(russian);
}

const char* Translate(const char* message) {
  if (catalogue == nullptr) return message;
  const char* found = catalogue->Find(message);
  return found != nullptr ? found : message;
}

const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t count) {
  if (catalogue != nullptr) {
    if (const char* found = catalogue->FindPlural(singular, plural, count)) return found;
  }
  return count == 1 ? singular : plural;
}

}  // namespace tomil
