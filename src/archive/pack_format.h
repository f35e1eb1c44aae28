// The pack archive: "<class>.pak" holds entry bytes back to back, "<class>.idx" names them.
// Shared by the engine and the patch tool; no engine dependencies (it also builds for Windows).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivar::archive {

inline constexpr size_t kIndexRecordSize = 40;
inline constexpr size_t kIndexRecordCount = 10000;
inline constexpr size_t kIndexAreaSize = kIndexRecordSize * kIndexRecordCount;  // 400000
inline constexpr size_t kIndexFileSize = kIndexAreaSize + 4;                    // + seed
inline constexpr size_t kEntryNameSize = 24;  // at most 23 characters and a NUL
inline constexpr size_t kEntryNameMax = kEntryNameSize - 1;
// A record's offset is its position in the data file plus this.
inline constexpr uint64_t kDataOffsetBias = 5963;

// One index record as stored (after unscrambling), little-endian fields.
struct IndexRecord {
  char name[kEntryNameSize];
  uint64_t offset;  // data-file position + kDataOffsetBias
  uint32_t size;    // 0 ends the table for the engine
  uint32_t flags;   // carried over, never interpreted
};
static_assert(sizeof(IndexRecord) == kIndexRecordSize);
static_assert(offsetof(IndexRecord, offset) == 24);
static_assert(offsetof(IndexRecord, size) == 32);
static_assert(offsetof(IndexRecord, flags) == 36);

inline constexpr size_t kIndexKeyLength = 46;
inline constexpr size_t kScriptKeyLength = 12;

// The key table that scrambles indexes and save files: 46 printable ASCII characters.
using IndexKeyTable = std::array<char, kIndexKeyLength>;
// The key that scrambles packed script bodies: 12 characters.
using ScriptKey = std::array<char, kScriptKeyLength>;

// Our defaults. A real game's files use other values: see the "IndexKeyTable" and "ScriptKey"
// settings.
inline constexpr std::string_view kDefaultIndexKey =
    "Q7mZp2LwX9vRc4TnH8sKd1YbG6fJe3UaN5yVh0ErPkWtMq";
inline constexpr std::string_view kDefaultScriptKey = "nV4r#Sc9Lk2p";
static_assert(kDefaultIndexKey.size() == kIndexKeyLength);
static_assert(kDefaultScriptKey.size() == kScriptKeyLength);

IndexKeyTable DefaultIndexKey();
ScriptKey DefaultScriptKey();
// Parses a key from text; false when the length is wrong or a character is not printable ASCII.
bool ParseIndexKey(std::string_view text, IndexKeyTable* key);
bool ParseScriptKey(std::string_view text, ScriptKey* key);

// XORs `area` with the key stream of `seed`; scrambling and unscrambling are the same call.
void ApplyIndexCipher(uint8_t* area, size_t length, uint32_t seed, const IndexKeyTable& key);

// Little-endian field access on raw record bytes.
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t ReadLe64(const uint8_t* p) {
  return uint64_t{ReadLe32(p)} | uint64_t{ReadLe32(p + 4)} << 32;
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteLe64(uint8_t* p, uint64_t v) {
  WriteLe32(p, static_cast<uint32_t>(v));
  WriteLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The engine's lower-casing of names: A-Z only, stepping over two-byte characters so that a trail
// byte in 'A'..'Z' keeps its value. Insertion, lookup and the patch tool must all use this one.
std::string AnsiLower(std::string_view name);

// The name stored in a record: the bytes before the first NUL, at most kEntryNameMax of them
// even when a damaged record has no NUL.
std::string_view RecordName(const IndexRecord& record);

// Record fields from and to the 40 stored bytes (independent of host byte order).
IndexRecord DecodeRecord(const uint8_t* bytes);
void EncodeRecord(const IndexRecord& record, uint8_t* bytes);

}  // namespace nivar::archive
