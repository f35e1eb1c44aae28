// The picture pack the tool carries: "VTPAKz01", a count, then named zlib payloads.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patchtool/error_text.h"

namespace nivar::patchtool {

inline constexpr std::string_view kPackMagic = "VTPAKz01";

struct PackEntry {
  std::string Name;
  std::vector<uint8_t> Data;  // the picture, when it is held inflated
  // Otherwise, when not empty: the picture still packed, a zlib stream of RawSize bytes that is
  // inflated as it is written.
  std::span<const uint8_t> Payload{};
  uint32_t RawSize = 0;

  uint64_t Size() const { return Payload.empty() ? Data.size() : RawSize; }
};

using UnpackedPictures = std::map<std::string, std::vector<uint8_t>>;

// Unpacks every picture of `blob` under its base name; a later duplicate replaces an earlier one.
// Counts and sizes are checked against the blob before they are used.
ErrorText unpackBin(std::span<const uint8_t> blob, UnpackedPictures* pictures);

// Unpacks and sorts by the ASCII-folded name (then by the name itself, so the order is fixed).
ErrorText LoadPackFrom(std::span<const uint8_t> blob, std::vector<PackEntry>* entries);

// As LoadPackFrom, but the pictures stay packed in `blob`, which must outlive them, and are
// inflated only as they are written: they never take memory of their own. Everything but the
// streams' data is checked here; a stream that breaks off or gives other than its size fails
// when it is inflated.
ErrorText ListPackFrom(std::span<const uint8_t> blob, std::vector<PackEntry>* entries);

// The pack linked into this executable, its pictures kept packed.
ErrorText LoadPack(std::vector<PackEntry>* entries);

// The entry's base name after "\" became "/": trailing "/" dropped, the last element kept.
std::string BaseName(std::string_view name);
// Whether the base name's extension marks a picture the tool writes.
bool IsPictureName(std::string_view baseName);
// ASCII-only lower-casing: names are byte strings in a double-byte code page.
std::string FoldName(std::string_view name);
// The value in double quotes with unprintable bytes escaped.
std::string QuoteBytes(std::string_view bytes);

}  // namespace nivar::patchtool
