#pragma once

// Only the XML layer and its tests include this.

#include <libxml/encoding.h>

#include <cstddef>

namespace tomil::xml_internal {

// Has libxml2 read and write windows-1251 through the code page's table instead of through iconv,
// which it would otherwise call for every chunk in two steps (a third of a conversion's work).
// The bytes are the same either way. Safe to call often; it registers once per process.
void UseWindows1251Table();

// Told of the source bytes that the table converts to characters, one character from each byte,
// while libxml2 reads a source on the listening thread: libxml2 counts them only in fields that
// are not part of its public interface.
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
