#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tomil {

using Bytes = std::vector<std::uint8_t>;

// Decodes standard Base64 text (RFC 4648 alphabet) into bytes. Lenient and total: characters that
// are no symbol are skipped, a trailing partial group yields the whole bytes it carries, and
// nothing ever fails.
Bytes DecodeBase64(std::string_view text);

}  // namespace tomil
