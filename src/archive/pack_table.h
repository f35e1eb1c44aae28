// The in-memory index of an opened pack: an open-addressing hash table whose probe sequence is
// part of the format's behaviour (of two equal names the one nearer the start wins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/pack_format.h"

namespace nivar::archive {

inline constexpr size_t kPackSlotCapacity = 10000;
// An insertion that needs more probes than this gives up: some names can cycle between occupied
// slots for ever, and a full table has no free slot at all.
inline constexpr int32_t PackProbeCap(int32_t tableSize) {
  return 2 * tableSize;
}

struct PackSlot {
  char name[kEntryNameSize];  // lower-cased, NUL-terminated
  uint64_t offset;            // as in the index: data-file position + kDataOffsetBias
  uint32_t size;              // 0: the slot is empty
  uint32_t reserved;
};
static_assert(sizeof(PackSlot) == 40);

struct PackTable {
  PackSlot slots[kPackSlotCapacity];
  int32_t tableSize;   // only the first tableSize slots are used
  int32_t probeLimit;  // the most probes any insertion needed
};

// The largest prime not above `limit`, by trial division with divisors up to limit / 2.
int32_t LargestPrimeAtMost(int32_t limit);
// 9973, computed as the engine does at each opening.
int32_t PackTableSize();

// h = (h * 96 + c - 32) mod m over the name's bytes taken as signed.
int32_t PackNameHash(std::string_view name, int32_t tableSize);

// Empties the table and sets its size.
void ClearPackTable(PackTable& table, int32_t tableSize);

// Inserts a record under its lower-cased name; the slot used, or -1 when the probe cap was hit.
int32_t InsertPackSlot(PackTable& table, std::string_view name, uint64_t offset, uint32_t size);

// Slot holding `name` (any letter case), or -1.
int32_t FindPackSlot(const PackTable& table, std::string_view name);

struct PackTableBuild {
  size_t inserted;
  size_t dropped;  // records the table could not take
};

// Clears the table, then inserts records of an unscrambled record area from index 0 while the
// record's size is not 0.
PackTableBuild BuildPackTable(PackTable& table, const uint8_t* area, size_t areaSize);

}  // namespace nivar::archive
