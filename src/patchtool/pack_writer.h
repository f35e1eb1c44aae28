// Writes the embedded picture pack: the pack tool and the tests share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patchtool/error_text.h"

namespace nivar::patchtool {

// A zlib stream (RFC 1950) of `data` at `level` (0..9).
std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level);

// Appends one entry exactly as given, so callers can also store sizes that do not match.
void AppendPackEntry(std::vector<uint8_t>* blob, std::string_view name, uint32_t rawSize,
                     std::span<const uint8_t> payload);

// The header with `count` entries to follow.
std::vector<uint8_t> PackHeader(uint32_t count);

struct PackSource {
  std::string name;
  std::vector<uint8_t> data;
};

// A whole pack of `sources` in their order; fails on a name or size the format cannot hold.
ErrorText WritePack(std::span<const PackSource> sources, int level, std::vector<uint8_t>* blob);

}  // namespace nivar::patchtool
