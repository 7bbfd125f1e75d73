#include "base/mo_catalogue.h"

#include <cstring>
#include <string>

namespace tomil {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Start() {
    if (bytes_.size() < 28) return false;
    const std::uint32_t magic = Raw(0);
    if (magic != kMagic && magic != kSwappedMagic) return false;
    swapped_ = magic == kSwappedMagic;
    return true;
  }

  std::uint32_t Word(std::size_t offset) const {
    const std::uint32_t word = Raw(offset);
    if (!swapped_) return word;
    return (word >> 24) | ((word >> 8) & 0xff00) | ((word << 8) & 0xff0000) | (word << 24);
  }

  // The string described at offset in a table (its length, then where it starts); false when it
  // lies outside the bytes or lacks its terminating NUL.
  bool String(std::size_t offset, std::string_view& out) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 8) return false;
    const std::size_t length = Word(offset);
    const std::size_t start = Word(offset + 4);
    if (start > bytes_.size() || bytes_.size() - start <= length || bytes_[start + length] != 0) {
      return false;
    }
    out = bytes_.substr(start, length);
    return true;
  }

 private:
  std::uint32_t Raw(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return 0;
    std::uint32_t word = 0;
    std::memcpy(&word, bytes_.data() + offset, 4);
    return word;
  }

  std::string_view bytes_;
  bool swapped_ = false;
};

// The part of a plural translation that holds form number index, when it has one.
std::string_view Form(std::string_view forms, unsigned index) {
  for (; index > 0; --index) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return {};
    forms.remove_prefix(end + 1);
  }
  return forms.substr(0, forms.find('\0'));
}

}  // namespace

MoCatalogue::MoCatalogue(std::string_view bytes) {
  Reader reader(bytes);
  if (!reader.Start()) return;
  const std::size_t count = reader.Word(8);
  const std::size_t originals = reader.Word(12);
  const std::size_t translations = reader.Word(16);
  for (std::size_t k = 0; k < count; ++k) {
    std::string_view original;
    std::string_view translation;
    if (!reader.String(originals + 8 * k, original) ||
        !reader.String(translations + 8 * k, translation)) {
      messages_.clear();
      return;
    }
    messages_.emplace(original, translation);
  }
}

const char* MoCatalogue::Find(std::string_view message) const {
  const auto found = messages_.find(message);
  // The empty original is the header, which translates nothing.
  if (message.empty() || found == messages_.end() || found->second.empty()) return nullptr;
  return found->second.data();
}

const char* MoCatalogue::FindPlural(std::string_view singular, std::string_view plural,
                                    std::uint64_t count) const {
  std::string key(singular);
  key += '\0';
  key += plural;
  const auto found = messages_.find(key);
  if (found == messages_.end()) return nullptr;
  const std::string_view form = Form(found->second, RussianPluralForm(count));
  // Every form ends with a NUL in the bytes, so that it is a C string as it stands.
  return form.empty() ? nullptr : form.data();
}

std::string_view MoCatalogue::PluralForms() const {
  const auto header = messages_.find(std::string_view());
  if (header == messages_.end()) return {};
  constexpr std::string_view kName = "Plural-Forms:";
  std::string_view text = header->second;
  const std::size_t start = text.find(kName);
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start + kName.size());
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

unsigned RussianPluralForm(std::uint64_t n) {
  if (n % 10 == 1 && n % 100 != 11) return 0;
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
  return 2;
}

}  // namespace tomil
