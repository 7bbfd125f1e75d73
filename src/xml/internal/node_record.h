#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// How a store's node is written as a record of bytes (NodeRecords), shared by the store that reads
// records and the builder that writes them. Numbers that vary are varints: seven bits a byte, the
// lowest first, the high bit set on every byte but the last, so that the usual small ones take a
// byte. Numbers written once a node's later nodes are known take fixed room.
//
// A holder (the document, an element):
//   tag, end (4 bytes: the number after its last node), children (1 byte, kManyChildren from
//   there on), then varints: distance back to the parent, name, attribute count, and for each
//   attribute its name, its size and its bytes.
// A compact element (kCompact), which most elements are: one whose only child is a text, or that
//   has none, written once it ended. It has no end and no count, which follow from kOneText: its
//   record is the holder's without them, and its text's record comes right after it.
// An element that marks itself as a picture (its name, or its last attribute) has kMarksPicture
//   set, so that asking costs no walk through its attributes.
// A leaf (text, CDATA, comment, processing instruction):
//   tag, then varints: distance back to the parent, name (a processing instruction's target only),
//   size; then the text's bytes, or with kInSource the number of its span in the source, or with
//   kHeldApart the address of its bytes held elsewhere.
namespace tomil::node_record {

constexpr std::uint8_t kKindMask = 0x07;
constexpr std::uint8_t kInSource = 0x08;
constexpr std::uint8_t kHeldApart = 0x10;
constexpr std::uint8_t kCompact = 0x20;
constexpr std::uint8_t kOneText = 0x40;
constexpr std::uint8_t kMarksPicture = 0x80;

constexpr std::size_t kEndAt = 1;
constexpr std::size_t kChildrenAt = 5;
constexpr std::size_t kHolderFixed = 6;
// Children beyond this are counted apart, by the holder's number.
constexpr std::uint8_t kManyChildren = 255;

constexpr std::size_t VarintSize(std::uint32_t value) {
  std::size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

inline char* PutVarint(char* out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

inline const char* GetVarint(const char* in, std::uint32_t& value) {
  // Most numbers are below 128: one byte, read without the loop.
  if ((static_cast<std::uint8_t>(*in) & 0x80) == 0) {
    value = static_cast<std::uint8_t>(*in);
    return in + 1;
  }
  std::uint32_t result = 0;
  unsigned shift = 0;
  std::uint8_t byte = 0;
  do {
    byte = static_cast<std::uint8_t>(*in++);
    result |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    shift += 7;
  } while ((byte & 0x80) != 0);
  value = result;
  return in;
}

inline const char* SkipVarint(const char* in) {
  while ((static_cast<std::uint8_t>(*in) & 0x80) != 0) ++in;
  return in + 1;
}

inline std::uint32_t GetFixed(const char* in) {
  std::uint32_t value = 0;
  std::memcpy(&value, in, sizeof value);
  return value;
}

inline void PutFixed(char* out, std::uint32_t value) { std::memcpy(out, &value, sizeof value); }

}  // namespace tomil::node_record
