#include "xml/source_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"
#include "platform/platform.h"

namespace tomil {
namespace {

std::uint64_t Word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * 0x9E3779B97F4A7C15ull;
  return lane ^ (lane >> 29);
}

// Every CR that a LF follows is dropped, as the parser drops it; what is left is moved to the front
// a line at a time.
std::size_t DropCrBeforeLf(char* text, std::size_t size) {
  char* kept = text;
  const char* from = text;
  const char* const end = text + size;
  while (from < end) {
    const auto* cr =
        static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
    const char* stop = cr == nullptr ? end : cr;
    if (kept != from) std::memmove(kept, from, static_cast<std::size_t>(stop - from));
    kept += stop - from;
    if (cr == nullptr) break;
    if (cr + 1 == end || cr[1] != '\n') *kept++ = '\r';
    from = cr + 1;
  }
  return static_cast<std::size_t>(kept - text);
}

// What the source is when it is no regular file, in the words of the refusal.
std::string NotRegular(platform::FileKind kind) {
  switch (kind) {
    case platform::FileKind::Pipe:
      return Translate("it is not a regular file (a FIFO)");
    case platform::FileKind::Device:
      return Translate("it is not a regular file (a device)");
    case platform::FileKind::Socket:
      return Translate("it is not a regular file (a socket)");
    default:
      return Translate("it is not a regular file");
  }
}

}  // namespace

// Four lanes of eight bytes each, so that the multiplications overlap: a few gigabytes a second.
std::uint64_t TextHash(std::string_view text) {
  std::uint64_t lanes[4] = {text.size(), 0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                            0xA4093822299F31D0ull};
  const char* bytes = text.data();
  std::size_t k = 0;
  for (; k + 32 <= text.size(); k += 32) {
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = Mix(lanes[lane], Word(bytes + k + 8 * lane));
  }
  for (; k + 8 <= text.size(); k += 8) lanes[0] = Mix(lanes[0], Word(bytes + k));
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes + k, text.size() - k);
  lanes[1] = Mix(lanes[1], tail);
  return Mix(Mix(lanes[0], lanes[1]), Mix(lanes[2], lanes[3]));
}

// Only a regular file is read: a FIFO or a device could keep the run waiting for input forever, and
// the texts that stay in the source are read again at their offsets.
std::shared_ptr<const SourceFile> SourceFile::Open(Env& env, const std::string& path) {
  platform::FileKind kind = platform::FileKind::Regular;
  const int fd = env.OpenForReading(path, kind);
  if (kind != platform::FileKind::Regular) {
    if (fd >= 0) env.Close(fd);
    throw XmlError(Format(Translate("cannot read %1$s: %2$s"), path, NotRegular(kind)));
  }
  if (fd < 0) {
    throw XmlError(Format(Translate("cannot read %1$s: %2$s"), path, platform::ErrorText(errno)));
  }
  return std::shared_ptr<const SourceFile>(new SourceFile(env, path, fd));
}

SourceFile::~SourceFile() { env_.Close(fd_); }

long SourceFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
  for (;;) {
    const long got = env_.ReadAt(fd_, buffer, size, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::string_view SourceFile::ReadBack(const SourceSpan& span, std::string& buffer) const {
  buffer.resize(span.raw_size);
  std::size_t got = 0;
  while (got < buffer.size()) {
    const long read = ReadAt(buffer.data() + got, buffer.size() - got, span.offset + got);
    if (read < 0) {
      throw FileError(
          Format(Translate("cannot read %1$s again: %2$s"), path_, platform::ErrorText(errno)));
    }
    if (read == 0) break;  // shorter than it was: told apart by the size below
    got += static_cast<std::size_t>(read);
  }
  buffer.resize(DropCrBeforeLf(buffer.data(), got));
  if (buffer.size() != span.size || TextHash(buffer) != span.hash) {
    throw SourceChanged(
        Format(Translate("cannot read %s again: the file changed while it was converted"), path_));
  }
  return buffer;
}

}  // namespace tomil
