// The save-file container shared by the global save and the slot saves: a 128-byte text header,
// the compressed length of each block (32-bit little-endian), the compressed blocks XORed with
// one key stream in file order, and the seed byte of that stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "archive/pack_format.h"

namespace nivar::save {

inline constexpr size_t kHeaderSize = 128;
inline constexpr std::string_view kHeaderText =
    "[N]arrative [I]mage [V]oice [A]dventure [R]untime N.I.V.A.R";
static_assert(kHeaderText.size() == 59);

std::array<uint8_t, kHeaderSize> SaveHeader();

// The generator's seed for a seed byte: the byte as a signed 8-bit number, sign-extended.
constexpr uint32_t SeedFromByte(uint8_t seed) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(seed)));
}

// XORs `bytes` with the key stream of `seedByte`; the same call undoes it.
void ScrambleSaveBytes(std::span<uint8_t> bytes, uint8_t seedByte,
                       const archive::IndexKeyTable& key);

// A whole file for `blocks` (one for the global save, two for a slot save).
std::vector<uint8_t> EncodeSaveFile(std::span<const std::span<const uint8_t>> blocks,
                                    uint8_t seedByte, const archive::IndexKeyTable& key);

enum class SaveFileStatus {
  kOk,
  kTooShort,   // smaller than a header, the lengths and the seed byte
  kForeign,    // the header is not ours
  kBadLength,  // a length claims more than the file holds
  kBadData,    // a block does not decode
  kWrongSize,  // a block decodes to another size than its destination
};

// Decodes `file` into `blocks`, each of which must come out exactly. Bytes after the seed byte
// are ignored. On failure the destinations may hold partial data: decode into scratch space.
SaveFileStatus DecodeSaveFile(std::span<const uint8_t> file,
                              std::span<const std::span<uint8_t>> blocks,
                              const archive::IndexKeyTable& key);

// What a status means, for messages and the save tool.
std::string_view SaveFileStatusText(SaveFileStatus status);

}  // namespace nivar::save
