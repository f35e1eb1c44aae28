// The picture pack's index as the tool reads and rewrites it: the stored file is the scrambled
// record area followed by its seed, whatever its length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/pack_format.h"

namespace nivar::patchtool {

// Shorter than one record and the seed is not an index.
inline constexpr size_t kMinIndexFileSize = archive::kIndexRecordSize + 4;

struct entry {
  size_t index;  // record number, from 0
  std::string name;
  uint64_t offset;  // data-file position + kDataOffsetBias
  uint32_t size;
  uint32_t flags;
};

// The stored file with every byte before the last four unscrambled by that seed.
std::vector<uint8_t> DecryptIndex(std::span<const uint8_t> stored,
                                  const archive::IndexKeyTable& key);

// Records from 0 up to the first whose first name byte is 0.
std::vector<entry> parseEntries(std::span<const uint8_t> plainIndex);

// `plain` padded to the stored length, given the stored seed and scrambled with it.
std::vector<uint8_t> encryptIndex(std::span<const uint8_t> plain, std::span<const uint8_t> stored,
                                  const archive::IndexKeyTable& key);

// Writes the record's own name (up to 24 bytes, no terminator needed), offset, size and flags
// into its 40 bytes of the plain index.
void WriteRecord(const entry& record, std::span<uint8_t> plainIndex);

// Where the data a record points at ends in the data file; none for a record before the data
// file's start or an end past 2^64.
std::optional<uint64_t> DataEnd(const entry& record);

}  // namespace nivar::patchtool
