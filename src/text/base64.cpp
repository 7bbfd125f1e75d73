#include "text/base64.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "text/internal/base64_wide.h"

namespace tomil {
namespace {

constexpr unsigned char kFirstTableCode = 33;  // '!', the first code after the blank
constexpr unsigned char kLastLookedUpCode = 127;
constexpr std::uint8_t kNoSymbol = 64;

// The decoding table: one entry for each character code from 33 to 128, the entry for code k at
// index k - 33. Symbols of the alphabet hold their value (0 to 63); every other code holds 64, the
// no-symbol mark.
constexpr std::size_t kBase64TableSize = 96;
using Base64TableType = std::array<std::uint8_t, kBase64TableSize>;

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

// A group's four symbols looked up at once: for each place in a group, every code's symbol value
// already shifted to that place in the group's 24 bits, or kNotInGroup for a code that is no
// symbol. The four entries of a group OR together into its bits, or into a value with kNotInGroup
// set when any of them is no symbol.
constexpr std::uint32_t kNotInGroup = 1u << 24;
static_assert(std::endian::native == std::endian::little, "PutGroups stores a group's bytes so");
using PlaceTable = std::array<std::uint32_t, 256>;
using GroupTables = std::array<PlaceTable, 4>;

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

  // At a group start: the whole groups from codes[pos] on, up to the first group of four codes
  // that are not all symbols (or fewer than four codes left), whose position it returns. The same
  // bytes as calls of Put, without the bookkeeping. Each group stores four bytes where its three
  // go; the output, as long as the text, has room for them: what is written so far is shorter than
  // what is read, and four codes remain.
  std::size_t PutGroups(const unsigned char* codes, std::size_t pos, std::size_t length,
                        const GroupTables& groups) {
    std::uint8_t* out = out_;  // a local: stores through it cannot change it
    for (; length - pos >= 4; pos += 4) {
      const std::uint32_t bits = groups[0][codes[pos]] | groups[1][codes[pos + 1]] |
                                 groups[2][codes[pos + 2]] | groups[3][codes[pos + 3]];
      if ((bits & kNotInGroup) != 0) break;
      // The three bytes in order, and a fourth that the next group overwrites.
      const std::uint32_t in_order = (bits >> 16) | (bits & 0xFF00) | ((bits & 0xFF) << 16);
      std::memcpy(out, &in_order, 4);
      out += 3;
    }
    out_ = out;
    return pos;
  }

  // At a group start: whole blocks of 32 standard symbols from codes[pos] on, as PutGroups does
  // groups. Each block stores 32 bytes where its 24 go, for which the output has room for the
  // same reason: 32 codes remain.
  std::size_t PutWideBlocks(const unsigned char* codes, std::size_t pos, std::size_t length) {
    const std::size_t blocks = DecodeWideBlocks(codes + pos, length - pos, out_);
    out_ += 24 * blocks;
    return pos + 32 * blocks;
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

GroupTables MakeGroupTables(const std::uint8_t* table) {
  GroupTables tables{};
  for (unsigned code = 0; code < 256; ++code) {
    const unsigned value = SymbolValue(static_cast<unsigned char>(code), table);
    for (unsigned place = 0; place < 4; ++place) {
      tables[place][code] = value > 63 ? kNotInGroup : value << (18 - 6 * place);
    }
  }
  return tables;
}

// A table with what speeds up its decoding: the group tables, and whether whole blocks of
// symbols may be decoded at once (the standard alphabet, where the processor can).
struct Alphabet {
  const std::uint8_t* lookup;
  const GroupTables& groups;
  bool wide;
};

Bytes Decode(std::string_view text, const Alphabet& alphabet) {
  // Four symbols give three bytes, so the input's length always has room for the output.
  Bytes result(text.size());
  GroupWriter writer(result.data());
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();

  std::size_t pos = 0;
  while (pos < length) {
    // Clean Base64 is mostly runs of whole groups between line breaks. While no symbol is
    // pending, take 32 characters at once, then four; when one of four is no symbol, feed the
    // four values singly, which gives the same bytes, then go one character at a time until a
    // group starts again.
    if (writer.AtGroupStart() && length - pos >= 4) {
      if (alphabet.wide) pos = writer.PutWideBlocks(codes, pos, length);
      pos = writer.PutGroups(codes, pos, length, alphabet.groups);
      if (length - pos < 4) continue;
      for (std::size_t k = 0; k < 4; ++k) writer.Put(SymbolValue(codes[pos + k], alphabet.lookup));
      pos += 4;
    } else {
      writer.Put(SymbolValue(codes[pos], alphabet.lookup));
      ++pos;
    }
  }

  result.resize(static_cast<std::size_t>(writer.Finish() - result.data()));
  return result;
}

constexpr Base64TableType Base64Table = MakeBase64Table(kStandardAlphabet);

static_assert(Base64Table['A' - kFirstTableCode] == 0 && Base64Table['z' - kFirstTableCode] == 51);
static_assert(Base64Table['+' - kFirstTableCode] == 62 && Base64Table['/' - kFirstTableCode] == 63);
static_assert(Base64Table['=' - kFirstTableCode] == kNoSymbol);
static_assert(Base64Table[kLastLookedUpCode - kFirstTableCode] == kNoSymbol);
static_assert(Base64Table[kBase64TableSize - 1] == kNoSymbol);

}  // namespace

Bytes DecodeBase64(std::string_view text) {
  static const GroupTables groups = MakeGroupTables(Base64Table.data());
  return Decode(text, {Base64Table.data(), groups, WideBase64Available()});
}

}  // namespace tomil
