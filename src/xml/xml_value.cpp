/*
 * Holds an attribute value as nothing, text or an integer and converts it on request. A stored
 * integer answers the numeric reads directly; text is trimmed, loses one leading plus and must
 * then be consumed whole by std::from_chars. Null reaches ToText from those reads too, and its
 * ValueError ends them.
 */
#include "xml/xml_value.h"

#include <charconv>
#include <limits>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The digits of a number with blanks around and a plus sign before them dropped; a plus sign
// before a minus stays, so that "+-5" is no number.
std::string_view NumberPart(std::string_view text) {
  std::string_view digits = TrimBlanks(text);
  // std::from_chars accepts a minus but no plus, so " +5 " becomes "5" here, while "++5" becomes
  // "+5" and is still refused.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  return digits;
}

// message: what the text is not, such as "\"%s\" is not a number".
[[noreturn]] void NotA(const char* message, std::string_view text) {
  throw ValueError(Format(message, text));
}

}  // namespace

XmlValue XmlValue::Text(std::string text) {
  XmlValue value;
  value.value_ = std::move(text);
  return value;
}

XmlValue XmlValue::Integer(std::int32_t number) {
  XmlValue value;
  value.value_ = number;
  return value;
}

std::string XmlValue::ToText() const {
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value_)) return std::to_string(*number);
  throw ValueError(Translate("the attribute is missing"));
}

std::int32_t XmlValue::ToInt32() const {
  if (const auto* number = std::get_if<std::int32_t>(&value_)) return *number;
  // The digits view points into this string, which must outlive the parse.
  const std::string text = ToText();
  std::string_view digits = NumberPart(text);
  std::int64_t result = 0;
  // Parsing in 64 bits lets 3000000000 reach the range check and its message; a number too large
  // even for 64 bits is reported as no integer.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    NotA(Translate("\"%s\" is not an integer"), text);
  }
  if (result < std::numeric_limits<std::int32_t>::min() ||
      result > std::numeric_limits<std::int32_t>::max()) {
    NotA(Translate("\"%s\" is not an integer in the range of 32 bits"), text);
  }
  return static_cast<std::int32_t>(result);
}

double XmlValue::ToNumber() const {
  if (const auto* number = std::get_if<std::int32_t>(&value_)) return *number;
  const std::string text = ToText();
  std::string_view digits = NumberPart(text);
  double result = 0;
  // The decimal sign is a point whatever the locale: "1.5" is read whole, "1,5" stops at the comma
  // and fails.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    NotA(Translate("\"%s\" is not a number"), text);
  }
  return result;
}

bool XmlValue::EqualsText(std::string_view text) const {
  // A stored integer equals no text, so 5 does not match "5".
  const auto* own = std::get_if<std::string>(&value_);
  return own != nullptr && *own == text;
}

}  // namespace tomil
