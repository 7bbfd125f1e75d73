#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "text/base64.h"

namespace {

constexpr std::size_t kPictureBytes = 6 * 1024 * 1024;  // ~8 MB of Base64 text
constexpr std::size_t kLineLength = 76;

// Clean Base64 as exporters write embedded pictures: padded, broken into CRLF lines of 76
// characters.
std::string MakePictureText(std::size_t byte_count) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 random(20240601);
  std::string symbols;
  symbols.reserve(byte_count / 3 * 4 + 4);
  for (std::size_t i = 0; i < byte_count; i += 3) {
    const std::uint32_t group = random() & 0xFFFFFF;
    for (int shift = 18; shift >= 0; shift -= 6) {
      symbols.push_back(kAlphabet[(group >> shift) & 63]);
    }
  }
  std::string text;
  text.reserve(symbols.size() + symbols.size() / kLineLength * 2 + 2);
  for (std::size_t pos = 0; pos < symbols.size(); pos += kLineLength) {
    text.append(symbols, pos, kLineLength);
    text.append("\r\n");
  }
  return text;
}

void BM_DecodeBase64(benchmark::State& state) {
  const std::string text = MakePictureText(kPictureBytes);
  for (auto _ : state) {
    tomil::Bytes bytes = tomil::DecodeBase64(text);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeBase64)->Unit(benchmark::kMillisecond);

}  // namespace
