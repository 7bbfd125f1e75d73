#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/env.h"

namespace tomil {

// Where a text of the source stands in its file: the bytes from offset on, raw_size of them, are
// the text once every CR LF among them is read as LF (as a parser reads line ends). size and hash
// are the text's own, as the parser delivered it, so that reading it again tells whether the file
// still holds it.
struct SourceSpan {
  std::uint64_t offset = 0;
  std::uint32_t raw_size = 0;
  std::uint32_t size = 0;
  std::uint64_t hash = 0;
};

// A fast 64-bit hash of a text: tells a text read again from a changed file from the one the
// parser delivered. Not meant to withstand a maker of collisions, who could only write into the
// source what the source may hold anyway.
std::uint64_t TextHash(std::string_view text);

// The source file, open for reading at offsets for as long as anything may read a text from it
// again: the parse reads it from the start, and the texts a store does not hold are read again by
// their spans, on any thread.
class SourceFile {
 public:
  // Fails with XmlError, naming path, when the file cannot be opened or is no regular file (a
  // FIFO, a device, a socket); never waits for such a file. Read through env.
  static std::shared_ptr<const SourceFile> Open(Env& env, const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  const std::string& Path() const { return path_; }
  // Up to size bytes from offset on: how many (0 at the end), or -1 with errno set.
  long ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;

  // The text at span, read into buffer; fails with SourceChanged when the file no longer holds it,
  // and with FileError when it cannot be read.
  std::string_view ReadBack(const SourceSpan& span, std::string& buffer) const;

 private:
  SourceFile(Env& env, std::string path, int fd) : env_(env), path_(std::move(path)), fd_(fd) {}

  Env& env_;
  const std::string path_;
  const int fd_;
};

}  // namespace tomil
