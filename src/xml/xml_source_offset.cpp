#include "xml/internal/xml_source_offset.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <cstring>

namespace tomil::xml_internal {
namespace {

// The characters of UTF-8 text: its bytes but the continuation bytes (10xxxxxx), eight at a time;
// a word's continuation bytes are summed into its top byte by one multiplication.
std::uint64_t CountCharacters(const char* from, const char* to) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
  std::uint64_t continuations = 0;
  const char* at = from;
  for (; to - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t marks = word & kHighBits & ~(word << 1);
    if (marks != 0) continuations += ((marks >> 7) * kLowBits) >> 56;
  }
  for (; at < to; ++at) continuations += (static_cast<unsigned char>(*at) & 0xC0) == 0x80;
  return static_cast<std::uint64_t>(to - from) - continuations;
}

}  // namespace

void SourceOffsets::Read(const char* bytes, std::size_t count) {
  const std::size_t kept = std::min(count, start_.size() - start_size_);
  std::memcpy(start_.data() + start_size_, bytes, kept);
  start_size_ += kept;
  read_ += count;
}

// libxml2 starts converting where it has read the encoding declaration, handing the table the
// rest of its buffer, which ends with the last byte it took in.
void SourceOffsets::Converted(std::size_t bytes) {
  if (!converted_from_) {
    const xmlParserInput* input = parser_ != nullptr ? parser_->input : nullptr;
    const auto rest = input != nullptr ? static_cast<std::uint64_t>(input->end - input->cur) : 0;
    if (input == nullptr || rest > read_) converting_failed_ = true;
    converted_from_ = read_ - std::min(rest, read_);
  }
  converted_ += bytes;
}

// No encoding declared but UTF-8 (the declared one is kept only when it needs converting), and
// neither a mark nor the first characters telling of another one.
bool SourceOffsets::InUtf8(const xmlParserCtxt& parser) const {
  if (parser.input->encoding != nullptr || start_size_ < start_.size()) return false;
  const xmlCharEncoding found = xmlDetectCharEncoding(start_.data(), static_cast<int>(start_size_));
  return found == XML_CHAR_ENCODING_NONE || found == XML_CHAR_ENCODING_UTF8;
}

std::optional<std::uint64_t> SourceOffsets::Of(const xmlParserCtxt& parser,
                                               const char* piece) const {
  const xmlParserInput* input = parser.input;
  if (input == nullptr || input->buf == nullptr) return std::nullopt;
  const auto* base = reinterpret_cast<const char*>(input->base);
  const auto* end = reinterpret_cast<const char*>(input->end);
  if (piece < base || piece >= end) return std::nullopt;
  // The buffer ends with the last byte read, or with the last character converted.
  std::uint64_t after = 0;
  std::uint64_t buffer_end = read_;
  if (converted_from_) {
    if (converting_failed_) return std::nullopt;
    after = CountCharacters(piece, end);
    buffer_end = *converted_from_ + converted_;
  } else {
    if (!InUtf8(parser)) return std::nullopt;
    after = static_cast<std::uint64_t>(end - piece);
  }
  if (buffer_end < after) return std::nullopt;
  return buffer_end - after;
}

std::optional<std::uint64_t> SourceOffsets::ConvertedEnd() const {
  if (!converted_from_ || converting_failed_) return std::nullopt;
  return *converted_from_ + converted_;
}

}  // namespace tomil::xml_internal
