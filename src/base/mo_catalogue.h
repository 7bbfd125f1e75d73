#pragma once

// A compiled message catalogue (a GNU .mo file) read from memory: where the system's gettext is not
// at hand (Windows), the program looks its messages up in the catalogue built into it.

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tomil {

class MoCatalogue {
 public:
  // Reads the catalogue in bytes, which must outlive it. An empty catalogue, which translates
  // nothing, when bytes are no catalogue or point outside themselves.
  explicit MoCatalogue(std::string_view bytes);

  bool Empty() const { return messages_.empty(); }

  // The translation of message, or nullptr when the catalogue has none.
  const char* Find(std::string_view message) const;

  // The translation of the plural message for count, or nullptr; the form is chosen by the
  // Russian rule, the only language a catalogue is built in for now.
  const char* FindPlural(std::string_view singular, std::string_view plural,
                         std::uint64_t count) const;

  // The Plural-Forms line of the catalogue's header, without its name: what the rule above must
  // agree with.
  std::string_view PluralForms() const;

 private:
  // Key: the original, and for a plural message its singular, a NUL and its plural. Value: the
  // translation, and for a plural message its forms separated by NULs; each is NUL-terminated
  // in the bytes.
  std::unordered_map<std::string_view, std::string_view> messages_;
};

// Which of the three Russian forms fits n: 0 for 1, 21, 31 ...; 1 for 2-4, 22-24 ...; 2 otherwise
// (5-20, 25-30 ...).
unsigned RussianPluralForm(std::uint64_t n);

}  // namespace tomil
