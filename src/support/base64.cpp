#include "support/base64.h"

#include <cassert>
#include <cstddef>

namespace tomil {
namespace {

constexpr unsigned char kFirstTableCode = 33;  // '!', the first code after the blank
constexpr unsigned char kLastLookedUpCode = 127;
constexpr std::uint8_t kNoSymbol = 64;

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every code maps to the no-symbol mark except the alphabet's own characters, which map to their
// position in it. Building the table from the alphabet keeps the two from drifting apart.
constexpr Base64TableType MakeBase64Table(std::string_view alphabet) {
  Base64TableType table{};
  table.fill(kNoSymbol);
  for (std::size_t value = 0; value < alphabet.size(); ++value) {
    table[static_cast<unsigned char>(alphabet[value]) - kFirstTableCode] =
        static_cast<std::uint8_t>(value);
  }
  return table;
}

// Blanks and control characters, and every code beyond ASCII, are skipped without consulting the
// table, so a caller's table only has to be right for the printable codes.
inline unsigned SymbolValue(unsigned char code, const std::uint8_t* table) {
  const unsigned offset = static_cast<unsigned>(code) - kFirstTableCode;
  return offset <= kLastLookedUpCode - kFirstTableCode ? table[offset] : kNoSymbol;
}

// Collects symbol values into groups of four and writes each completed group as three bytes.
class GroupWriter {
 public:
  explicit GroupWriter(std::uint8_t* out) : out_(out) {}

  bool AtGroupStart() const { return countdown_ == 4; }

  // A value above 63 is no symbol: it neither completes nor breaks a group.
  void Put(unsigned value) {
    if (value > 63) {
      return;
    }
    accumulator_ = (accumulator_ << 6) | value;
    if (--countdown_ == 0) {
      Write3(accumulator_);
      accumulator_ = 0;
      countdown_ = 4;
    }
  }

  // Four symbols at a group start: the same bytes as four calls of Put, without the bookkeeping.
  void PutGroup(unsigned a, unsigned b, unsigned c, unsigned d) {
    Write3((a << 18) | (b << 12) | (c << 6) | d);
  }

  // A trailing partial group yields the whole bytes its symbols carry; the leftover low bits are
  // dropped unchecked, and a lone symbol carries no whole byte at all. Returns the end of output.
  std::uint8_t* Finish() {
    if (countdown_ == 1) {
      const std::uint32_t bits = accumulator_ >> 2;
      *out_++ = static_cast<std::uint8_t>(bits >> 8);
      *out_++ = static_cast<std::uint8_t>(bits);
    } else if (countdown_ == 2) {
      *out_++ = static_cast<std::uint8_t>(accumulator_ >> 4);
    }
    return out_;
  }

 private:
  void Write3(std::uint32_t bits) {
    out_[0] = static_cast<std::uint8_t>(bits >> 16);
    out_[1] = static_cast<std::uint8_t>(bits >> 8);
    out_[2] = static_cast<std::uint8_t>(bits);
    out_ += 3;
  }

  std::uint8_t* out_;
  std::uint32_t accumulator_ = 0;
  int countdown_ = 4;
};

}  // namespace

constexpr Base64TableType Base64Table = MakeBase64Table(kStandardAlphabet);

static_assert(Base64Table['A' - kFirstTableCode] == 0 && Base64Table['z' - kFirstTableCode] == 51);
static_assert(Base64Table['+' - kFirstTableCode] == 62 && Base64Table['/' - kFirstTableCode] == 63);
static_assert(Base64Table['=' - kFirstTableCode] == kNoSymbol);
static_assert(Base64Table[kLastLookedUpCode - kFirstTableCode] == kNoSymbol);
static_assert(Base64Table[kBase64TableSize - 1] == kNoSymbol);

Bytes DecodeWithTable(std::string_view text, std::span<const std::uint8_t> table) {
  assert(table.size() >= kLastLookedUpCode - kFirstTableCode + 1u);
  // Four symbols give three bytes, so the input's length always has room for the output.
  Bytes result(text.size());
  GroupWriter writer(result.data());
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  const std::uint8_t* lookup = table.data();
  const std::size_t length = text.size();

  std::size_t pos = 0;
  while (pos < length) {
    // Clean Base64 is mostly runs of whole groups between line breaks. While no symbol is
    // pending, take four characters at once; when one of them is no symbol, feed the four values
    // singly, which gives the same bytes, then go one character at a time until a group starts
    // again. Either way every character is looked up exactly once.
    if (writer.AtGroupStart() && length - pos >= 4) {
      const unsigned a = SymbolValue(codes[pos], lookup);
      const unsigned b = SymbolValue(codes[pos + 1], lookup);
      const unsigned c = SymbolValue(codes[pos + 2], lookup);
      const unsigned d = SymbolValue(codes[pos + 3], lookup);
      if ((a | b | c | d) <= 63) {
        writer.PutGroup(a, b, c, d);
      } else {
        writer.Put(a);
        writer.Put(b);
        writer.Put(c);
        writer.Put(d);
      }
      pos += 4;
    } else {
      writer.Put(SymbolValue(codes[pos], lookup));
      ++pos;
    }
  }

  result.resize(static_cast<std::size_t>(writer.Finish() - result.data()));
  return result;
}

Bytes DecodeBase64(std::string_view text) { return DecodeWithTable(text, Base64Table); }

}  // namespace tomil
