/*
 * Key parsing, the index cipher, the engine's lower-casing of names and the 40-byte record layout.
 * Keys are fixed-length arrays of printable ASCII used by both ciphers. AnsiLower is shared by
 * table insertion and lookup, so both see the same bytes.
 */
#include "archive/pack_format.h"

#include <cstring>

#include "archive/msvc_rand.h"

namespace nivar::archive {
namespace {

template <size_t N>
bool ParseKey(std::string_view text, std::array<char, N>* key) {
  // Exact length only; no NUL terminator is stored in the array.
  if (text.size() != N) return false;
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  std::memcpy(key->data(), text.data(), N);
  return true;
}

}  // namespace

IndexKeyTable DefaultIndexKey() {
  IndexKeyTable key{};
  // The static_assert on the default's length covers the length check.
  ParseKey(kDefaultIndexKey, &key);
  return key;
}

ScriptKey DefaultScriptKey() {
  ScriptKey key{};
  ParseKey(kDefaultScriptKey, &key);
  return key;
}

bool ParseIndexKey(std::string_view text, IndexKeyTable* key) {
  return ParseKey(text, key);
}
bool ParseScriptKey(std::string_view text, ScriptKey* key) {
  return ParseKey(text, key);
}

void ApplyIndexCipher(uint8_t* area, size_t length, uint32_t seed, const IndexKeyTable& key) {
  MsvcRand rand(seed);
  for (size_t i = 0; i < length; ++i) {
    // One generator draw per byte, so unscrambling must start from the same seed at byte 0.
    area[i] ^= static_cast<uint8_t>(key[static_cast<size_t>(rand.Next()) % kIndexKeyLength]);
  }
}

std::string AnsiLower(std::string_view name) {
  std::string lower(name);
  for (size_t i = 0; i < lower.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(lower[i]);
    if (c >= 0x81 && c <= 0xFE) {
      // Example: 0xB0 0x41 0x42 becomes 0xB0 0x41 0x62, because 0x41 is a trail byte and is left
      // alone.
      ++i;  // the trail byte follows unchanged
    } else if (c >= 'A' && c <= 'Z') {
      lower[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

std::string_view RecordName(const IndexRecord& record) {
  size_t length = 0;
  while (length < kEntryNameMax && record.name[length] != '\0') ++length;
  return {record.name, length};
}

IndexRecord DecodeRecord(const uint8_t* bytes) {
  IndexRecord r{};
  // All 24 bytes are copied, so a damaged name with no NUL survives; RecordName caps its length.
  std::memcpy(r.name, bytes, kEntryNameSize);
  r.offset = ReadLe64(bytes + 24);
  r.size = ReadLe32(bytes + 32);
  r.flags = ReadLe32(bytes + 36);
  return r;
}

void EncodeRecord(const IndexRecord& record, uint8_t* bytes) {
  std::memcpy(bytes, record.name, kEntryNameSize);
  WriteLe64(bytes + 24, record.offset);
  WriteLe32(bytes + 32, record.size);
  WriteLe32(bytes + 36, record.flags);
}

}  // namespace nivar::archive
