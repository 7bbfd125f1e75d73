#pragma once

// Nothing outside the XML layer includes this.

#include <libxml/parser.h>

#include <cstdint>
#include <optional>

namespace tomil::xml_internal {

// Where the piece of character data that libxml2 hands over at piece starts in the source file,
// when its input buffer tells: the buffer holds the source's characters as UTF-8, as they are from
// a source in UTF-8, or converted from windows-1251 (one character from each byte, with the
// source's count of bytes converted so far). Nothing for a piece from a buffer of the parser's own
// (a resolved reference) or a source in another encoding. The caller checks the bytes there.
std::optional<std::uint64_t> SourceOffsetOf(const xmlParserCtxt& parser, const char* piece);

}  // namespace tomil::xml_internal
