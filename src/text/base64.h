#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tomil {

using Bytes = std::vector<std::uint8_t>;

// The decoding table: one entry for each character code from 33 to 128, the entry for code k at
// index k - 33. Symbols of the standard alphabet hold their value (0 to 63); every other code holds
// 64, the no-symbol mark. Any entry above 63 counts as no symbol.
inline constexpr std::size_t kBase64TableSize = 96;
using Base64TableType = std::array<std::uint8_t, kBase64TableSize>;
extern const Base64TableType Base64Table;

// Decodes with any table of Base64Table's layout (at least the entries for codes 33 to 127).
// Lenient and total: characters that are no symbol are skipped, a trailing partial group yields
// the whole bytes it carries, and nothing ever fails.
Bytes DecodeWithTable(std::string_view text, std::span<const std::uint8_t> table);

// Decodes standard Base64 text (RFC 4648 alphabet) into bytes; see DecodeWithTable.
Bytes DecodeBase64(std::string_view text);

}  // namespace tomil
