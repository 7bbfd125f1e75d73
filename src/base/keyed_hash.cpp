#include "base/keyed_hash.h"

#include <bit>
#include <cstring>
#include <exception>
#include <random>

#include "base/errors.h"
#include "base/translation.h"

namespace tomil {
namespace {

// The four words of SipHash's state.
struct SipState {
  std::uint64_t v0, v1, v2, v3;

  explicit SipState(HashKey key)
      : v0(key.k0 ^ 0x736f6d6570736575),
        v1(key.k1 ^ 0x646f72616e646f6d),
        v2(key.k0 ^ 0x6c7967656e657261),
        v3(key.k1 ^ 0x7465646279746573) {}

  void Round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  template <int Rounds>
  void Compress(std::uint64_t word) {
    v3 ^= word;
    for (int k = 0; k < Rounds; ++k) Round();
    v0 ^= word;
  }
};

// Up to eight bytes as one word, the first byte lowest, whatever the machine's byte order.
std::uint64_t LittleEndian(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < count; ++k) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
  }
  return word;
}

// Eight bytes as one word, as above: a single load where the machine is little-endian.
std::uint64_t LittleEndianWord(const char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  } else {
    return LittleEndian(bytes, 8);
  }
}

template <int CompressionRounds, int FinalRounds>
std::uint64_t SipHash(HashKey key, std::string_view bytes) {
  SipState state(key);
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    state.Compress<CompressionRounds>(LittleEndianWord(bytes.data() + at));
  }
  // The last word holds the bytes left over and, in its top byte, the length's lowest byte.
  const std::uint64_t last = LittleEndian(bytes.data() + whole, bytes.size() - whole) |
                             std::uint64_t{bytes.size() & 0xff} << 56;
  state.Compress<CompressionRounds>(last);
  state.v2 ^= 0xff;
  for (int k = 0; k < FinalRounds; ++k) state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

HashKey DrawKey() {
  try {
    std::random_device device;
    const auto word = [&device] {
      static_assert(sizeof(std::random_device::result_type) >= 4);
      return std::uint64_t{device() & 0xffffffffu} << 32 | (device() & 0xffffffffu);
    };
    return {word(), word()};
  } catch (const std::exception&) {
    throw Error(Translate("no random numbers could be drawn from the system"));
  }
}

}  // namespace

std::uint64_t SipHash13(HashKey key, std::string_view bytes) noexcept {
  return SipHash<1, 3>(key, bytes);
}

std::uint64_t SipHash24(HashKey key, std::string_view bytes) noexcept {
  return SipHash<2, 4>(key, bytes);
}

HashKey ProcessHashKey() {
  static const HashKey key = DrawKey();
  return key;
}

}  // namespace tomil
