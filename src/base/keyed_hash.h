#pragma once

// Hashing of text that comes from outside (ids, names of files), for the tables that find it
// again. A table hashed with a fixed function can be filled with texts that all land on one
// place, on purpose, which turns every lookup into a walk over all of them: murmur-style hashes,
// the standard library's among them, have such sets of texts whatever their seed. SipHash under a
// secret key drawn once a process leaves no such set to be found from outside.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tomil {

// A 128-bit SipHash key, as two words read little-endian from its 16 bytes.
struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-1-3 (the variant the tables use, as Rust's and Python's do) and SipHash-2-4 (the
// variant of the published test vectors) of bytes under key.
std::uint64_t SipHash13(HashKey key, std::string_view bytes) noexcept;
std::uint64_t SipHash24(HashKey key, std::string_view bytes) noexcept;

// The key of this process, drawn from std::random_device when it is first asked for. Throws
// Error where the system gives no random numbers.
HashKey ProcessHashKey();

// A hash for tables keyed by text from outside: SipHash-1-3 under the process's key. Transparent,
// so that a table of strings is searched with a view.
class KeyedHash {
 public:
  using is_transparent = void;

  KeyedHash() : key_(ProcessHashKey()) {}
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(SipHash13(key_, text));
  }

 private:
  HashKey key_;
};

}  // namespace tomil
