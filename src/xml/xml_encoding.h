#pragma once

// Only the XML layer and its tests include this.

#include <libxml/encoding.h>

#include <cstddef>

namespace tomil::xml_internal {

// Has libxml2 read the single-byte code pages of text/code_page_tables.h through their tables, and
// write windows-1251 through its own, under every name glibc's iconv knows them by, and read the
// names of UCS-2 and UTF-16 that only iconv knew through its own converters of UTF-16: the same
// on Windows, whose libxml2 has no iconv, as on Linux. iconv would also convert every chunk in two
// steps (for windows-1251 a third of a conversion's work). Safe to call often; it registers once
// per process.
void UseCodePageTables();

// Told of the source bytes that a code page's table converts to characters, one character from
// each byte, while libxml2 reads a source on the listening thread: libxml2 counts them only in
// fields that are not part of its public interface. (Every single-byte code page, windows-1251
// the most common.)
class Windows1251Listener {
 public:
  virtual void Converted(std::size_t bytes) = 0;

 protected:
  ~Windows1251Listener() = default;
};

// Has the table tell listener of what it converts on this thread while the scope lives; each
// thread that parses has a listener of its own.
class ListenToWindows1251 {
 public:
  explicit ListenToWindows1251(Windows1251Listener& listener);
  ~ListenToWindows1251();
  ListenToWindows1251(const ListenToWindows1251&) = delete;
  ListenToWindows1251& operator=(const ListenToWindows1251&) = delete;

 private:
  Windows1251Listener* previous_;
};

}  // namespace tomil::xml_internal
