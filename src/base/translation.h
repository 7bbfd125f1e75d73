#pragma once

// Messages in the user's language. Every text a person reads is written in English in the code,
// marked for the catalogue (po/tomilconv.pot) by one of the calls below, and looked up in the
// catalogue of the user's language when the program has started its translation.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// Marks a message for the catalogue where it is written without translating it: a table of texts
// that are translated where they are used.
#define N_(text) text

namespace tomil {

// Chooses the catalogue of the user's language, once at the start of a program, before any other
// thread runs: on Linux the locale's messages category (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and
// the catalogue under share/locale beside the program's folder; on Windows the user's interface
// language and the catalogue built into the program. Nothing else of the locale changes. Until it
// is called, and where no catalogue has the message, messages stay as written. On Linux,
// catalogue_folder names another folder of compiled catalogues (<language>/LC_MESSAGES/), as a
// test does.
void StartTranslation(const std::string& catalogue_folder = {});

// The message in the user's language. A message with placeholders is a C format ("%s", "%d", or
// numbered "%1$s" where a translation orders them otherwise), filled in by Format.
const char* Translate(const char* message);

// The form of a message that fits count, such as "1 person" and "5 persons".
const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t count);

// One value put into a message: a text, or a whole number.
class FormatArgument {
 public:
  FormatArgument(std::string_view text) : text_(text) {}    // NOLINT: any text converts
  FormatArgument(const std::string& text) : text_(text) {}  // NOLINT
  FormatArgument(const char* text) : text_(text) {}         // NOLINT
  template <typename Number>
  requires std::is_integral_v<Number> &&
      (!std::is_same_v<Number, char>)&&(!std::is_same_v<Number, bool>)
          FormatArgument(Number number)  // NOLINT: any whole number converts
      : is_number_(true), negative_(number < 0), magnitude_(Magnitude(number)) {}

  void AppendTo(std::string& out) const;

 private:
  template <typename Number>
  static std::uint64_t Magnitude(Number number) {
    if (number >= 0) return static_cast<std::uint64_t>(number);
    return 0 - static_cast<std::uint64_t>(number);
  }

  std::string_view text_;
  bool is_number_ = false;
  bool negative_ = false;
  std::uint64_t magnitude_ = 0;
};

// Fills the placeholders of a (translated) message: "%s" and "%d" take the next value, "%2$s" the
// second, "%%" is a percent sign. A placeholder without its value is left as it stands, so that a
// faulty catalogue shows in the message instead of ending the program.
std::string FormatValues(std::string_view format, std::initializer_list<FormatArgument> values);

template <typename... Values>
std::string Format(std::string_view format, const Values&... values) {
  return FormatValues(format, {FormatArgument(values)...});
}

}  // namespace tomil
