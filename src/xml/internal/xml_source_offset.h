#pragma once

// Nothing outside the XML layer includes this.

#include <libxml/parser.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "xml/xml_encoding.h"

namespace tomil::xml_internal {

// Where the pieces of character data that libxml2 hands over from its input buffer start in the
// source file, told from the bytes that one parse handed to libxml2 and that the windows-1251
// table converted, so that only libxml2's public interface is used. The buffer holds the source's
// characters as UTF-8: as they are from a source in UTF-8, or converted from windows-1251 (one
// character from each byte). One of these a parse, told of its reads and listening on the thread
// that parses.
class SourceOffsets final : public Windows1251Listener {
 public:
  // The parser whose input buffer the table fills; before it is known, nothing is converted.
  void Follow(const xmlParserCtxt& parser) { parser_ = &parser; }

  // The next bytes of the source went into libxml2's buffer.
  void Read(const char* bytes, std::size_t count);

  void Converted(std::size_t bytes) override;

  // Nothing for a piece outside the input buffer (a resolved reference) or from a source in
  // another encoding. The caller checks the bytes there.
  std::optional<std::uint64_t> Of(const xmlParserCtxt& parser, const char* piece) const;

  // Where in the source the bytes that the table converted end: nothing when it converted none.
  std::optional<std::uint64_t> ConvertedEnd() const;

 private:
  bool InUtf8(const xmlParserCtxt& parser) const;

  const xmlParserCtxt* parser_ = nullptr;
  std::uint64_t read_ = 0;
  std::array<unsigned char, 4> start_{};  // the source's first bytes tell its encoding
  std::size_t start_size_ = 0;
  // Where the table's conversion started (where the encoding declaration had been read), and
  // the source's bytes it converted since.
  std::optional<std::uint64_t> converted_from_;
  std::uint64_t converted_ = 0;
  bool converting_failed_ = false;
};

}  // namespace tomil::xml_internal
