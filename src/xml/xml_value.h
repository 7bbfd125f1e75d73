#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tomil {

// An attribute value as the documents hand it out: null (the attribute is absent), text (possibly
// empty) or an integer (only ever written).
class XmlValue {
 public:
  XmlValue() = default;
  static XmlValue Text(std::string text);
  static XmlValue Integer(std::int32_t value);

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }

  // The value as text; integers in decimal. Fails with ValueError on null.
  std::string ToText() const;

  // The value as a signed 32-bit integer: decimal digits with an optional sign, blanks around
  // allowed. Fails with ValueError on null, on text that is no integer and on overflow.
  std::int32_t ToInt32() const;

  // The value as a number, for comparisons with a number ("0" and "00" both equal 0). Fails with
  // ValueError on null and on text that is no number.
  double ToNumber() const;

  // Exact equality with a text, byte for byte; null equals no text, not even the empty one.
  bool EqualsText(std::string_view text) const;

 private:
  std::variant<std::monostate, std::string, std::int32_t> value_;
};

}  // namespace tomil
