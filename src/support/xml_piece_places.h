#pragma once

// Nothing outside src/support includes this.

#include <libxml/parser.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/source_reader.h"
#include "support/source_store_builder.h"

namespace tomil::xml_internal {

// Where a piece of character data that libxml2 hands over stands in the source file. The piece
// lies in the parser's input buffer, which holds the source's characters as UTF-8: read as they
// are from a source in UTF-8, or converted from windows-1251, one character from each byte, with
// the source's count of bytes converted so far. Whatever is told is checked against the bytes
// read from the file; a piece that cannot be placed that way (from another encoding, or from a
// buffer of the parser's own, as a resolved reference is) gets no place, and its text stays in
// the store.
class PiecePlaces {
 public:
  std::optional<PiecePlace> Of(const xmlParserCtxt& parser, std::string_view piece,
                               const SourceReader& reader);

 private:
  std::optional<std::uint64_t> OffsetOf(const xmlParserInput& input, const char* piece);

  // The last piece placed in the same buffer: the next is placed from it, counting only the
  // characters between, instead of all those to the buffer's end.
  const char* base_ = nullptr;
  const char* end_ = nullptr;
  unsigned long converted_ = 0;
  const char* last_ = nullptr;
  std::uint64_t last_offset_ = 0;
};

}  // namespace tomil::xml_internal
