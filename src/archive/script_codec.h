// A script file as stored: a label table of 100 entries, then the body text. Inside the script
// pack the body's even-offset bytes are scrambled with the script key, the generator seeded from
// the body's stored last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/msvc_rand.h"
#include "archive/pack_format.h"

namespace nivar::archive {

inline constexpr size_t kScriptLabelCount = 100;
inline constexpr size_t kScriptLabelNameSize = 32;  // at most 31 characters and a NUL
inline constexpr size_t kScriptLabelSize = 36;
inline constexpr size_t kScriptHeaderSize = kScriptLabelCount * kScriptLabelSize;  // 3600

// One label table entry as stored.
struct ScriptLabelRecord {
  char name[kScriptLabelNameSize];
  int32_t offset;  // little-endian: byte offset into the body
};
static_assert(sizeof(ScriptLabelRecord) == kScriptLabelSize);
static_assert(offsetof(ScriptLabelRecord, offset) == 32);

struct ScriptLabel {
  std::string name;
  int32_t offset;
};

// The 3600-byte label table; false with `error` set when there are more than 100 labels or a
// name is empty or longer than 31 bytes.
bool EncodeScriptHeader(const std::vector<ScriptLabel>& labels, std::string* header,
                        std::string* error);

// The entry at `index` of a stored label table.
ScriptLabelRecord DecodeScriptLabel(const uint8_t* header, size_t index);

// The generator seed of a packed body: its stored last byte, sign-extended.
inline uint32_t ScriptSeed(uint8_t lastByte) {
  return static_cast<uint32_t>(int32_t{static_cast<int8_t>(lastByte)});
}

// Unscrambles a packed body in place, drawing from `rand` (seeded here from the last byte).
void UnscrambleScriptBody(uint8_t* body, size_t length, const ScriptKey& key, MsvcRand& rand);

// The inverse. A body of odd length scrambles its own seed byte, so its stored last byte must be
// one whose key stream turns it back into the plain one; false when no byte does (about a third
// of the plain values): the body is then left unchanged, and one more byte makes it even.
bool ScrambleScriptBody(uint8_t* body, size_t length, const ScriptKey& key);

}  // namespace nivar::archive
