#include "output/own_files.h"

#include <cstdint>

#include "platform/platform.h"

namespace tomil {
namespace {

constexpr std::string_view kRecordStart = ".tomilconv-record-";
constexpr std::size_t kHashDigits = 16;

// 64-bit FNV-1a: the same digits on every platform and in every release, which a record's name
// must keep.
std::uint64_t NameHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

// As the platform tells names apart: on Windows ".TOMILCONV-1-1.TMP" is such a name too.
bool IsTemporaryName(std::string_view name) {
  const std::string key = platform::FileNameKey(name);
  return key.size() > kTemporaryStart.size() + kTemporaryEnd.size() &&
         key.starts_with(platform::FileNameKey(kTemporaryStart)) &&
         key.ends_with(platform::FileNameKey(kTemporaryEnd));
}

// Of the name as written, not as the platform tells names apart: the Windows programs make the
// record the Linux ones make, name for name. (A name typed in other case on Windows then keeps a
// record of its own: pruning finds less, never more.)
std::string RecordName(std::string_view summary_name) {
  std::uint64_t hash = NameHash(summary_name);
  std::string digits(kHashDigits, '0');
  for (std::size_t k = kHashDigits; k > 0; --k, hash >>= 4) {
    digits[k - 1] = "0123456789abcdef"[hash & 15];
  }
  return std::string(kRecordStart) + digits;
}

bool IsRecordName(std::string_view name) {
  const std::string key = platform::FileNameKey(name);
  return key.size() == kRecordStart.size() + kHashDigits &&
         std::string_view(key).starts_with(platform::FileNameKey(kRecordStart));
}

bool IsReservedName(std::string_view name) {
  return platform::SameFileName(name, kLockFileName) || IsTemporaryName(name) || IsRecordName(name);
}

}  // namespace tomil
