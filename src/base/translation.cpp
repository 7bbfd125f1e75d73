#include "base/translation.h"

#include <cstddef>

namespace tomil {

void FormatArgument::AppendTo(std::string& out) const {
  if (!is_number_) {
    out += text_;
    return;
  }
  if (negative_) out += '-';
  out += std::to_string(magnitude_);
}

namespace {

// The placeholder that starts at format[at], a '%': its value's number (1 for the first) in
// number, and its length; 0 when no placeholder of ours starts there.
std::size_t Placeholder(std::string_view format, std::size_t at, std::size_t& next,
                        std::size_t& number) {
  std::size_t end = at + 1;
  std::size_t position = 0;
  while (end < format.size() && format[end] >= '0' && format[end] <= '9') {
    position = position * 10 + static_cast<std::size_t>(format[end] - '0');
    ++end;
  }
  if (end > at + 1) {
    if (end >= format.size() || format[end] != '$' || position == 0) return 0;
    ++end;
    number = position;
  } else {
    number = next + 1;
  }
  // Length modifiers say nothing to us: every value knows its own type.
  while (end < format.size() && (format[end] == 'l' || format[end] == 'z' || format[end] == 'j')) {
    ++end;
  }
  if (end >= format.size()) return 0;
  const char conversion = format[end];
  if (conversion != 's' && conversion != 'd' && conversion != 'u') return 0;
  if (number == next + 1) next = number;
  return end + 1 - at;
}

}  // namespace

std::string FormatValues(std::string_view format, std::initializer_list<FormatArgument> values) {
  std::string out;
  out.reserve(format.size() + 16 * values.size());
  std::size_t next = 0;
  for (std::size_t k = 0; k < format.size(); ++k) {
    if (format[k] != '%') {
      out += format[k];
      continue;
    }
    if (k + 1 < format.size() && format[k + 1] == '%') {
      out += '%';
      ++k;
      continue;
    }
    std::size_t number = 0;
    const std::size_t length = Placeholder(format, k, next, number);
    if (length == 0 || number > values.size()) {
      out += format[k];
      continue;
    }
    (values.begin() + (number - 1))->AppendTo(out);
    k += length - 1;
  }
  return out;
}

}  // namespace tomil
