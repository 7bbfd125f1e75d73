#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tomil {

// What is escaped, as libxml2 has always escaped it in our documents: in text <, >, & and the
// carriage return; in attribute values also the quote and the other blanks that a reader would
// normalise; names, comments and processing instructions not at all. Characters the code page
// lacks become references everywhere.
enum class Escape { Text, Attribute, None };

// The bytes of a windows-1251 document as they are written. UTF-8 text goes in escaped and
// converted, a character the code page lacks as a character reference (&#N;, the code point in
// decimal). Every byte of every output passes through here, so the buffer is written through a
// pointer and kept longer than what it holds: std::string's own appends cost more than the short
// names and values of these documents.
class Windows1251Text {
 public:
  // Appends the UTF-8 text. Text that is not well-formed UTF-8 fails with XmlError, and the bytes
  // are then as they were.
  void Append(std::string_view utf8, Escape escape);
  // Appends bytes as they are: markup, and text that is windows-1251 already. Most are a few
  // bytes of markup, which fit the room at hand: those are copied here, inline.
  void AppendBytes(std::string_view bytes) {
    if (bytes.size() > bytes_.size() - size_) {
      AppendBytesAfterRoom(bytes);
      return;
    }
    if (bytes.empty()) return;  // its data may be null, which memcpy may not be given
    std::memcpy(bytes_.data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  std::size_t Size() const { return size_; }
  std::string_view View() const { return std::string_view(bytes_.data(), size_); }

  // Cuts the bytes back to the first size; the buffer keeps its room.
  void Truncate(std::size_t size) { size_ = size; }
  // Puts bytes in place of count bytes at position, moving the rest.
  void Replace(std::size_t position, std::size_t count, std::string_view bytes);
  // The first count bytes, which leave the buffer; the rest moves to the front.
  std::string TakeFront(std::size_t count);

 private:
  void AppendBytesAfterRoom(std::string_view bytes);
  void AppendCharacter(char32_t code);
  char* Room(std::size_t n);

  static constexpr std::size_t kSlack = 1024;

  std::string bytes_;  // the written bytes, then room: bytes_.size() >= size_
  std::size_t size_ = 0;
};

}  // namespace tomil
