/*
 * Builds and searches the pack's open-addressing table. Insertion and lookup take the same start
 * slot from PackNameHash and the same step sequence from StepHash, StepValue and NextSlot over the
 * lower-cased name. probeLimit, the longest insertion, bounds how far a lookup probes. Duplicate
 * names are not checked: a later copy probes past the earlier one, so lookup meets the earlier
 * copy first.
 */
#include "archive/pack_table.h"

#include <cstring>
#include <string>

namespace nivar::archive {
namespace {

int32_t Mod(int64_t value, int32_t m) {
  // C++ % keeps the sign of value; this maps the result into 0..m-1, e.g. Mod(-5, 7) = 2.
  int64_t r = value % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

int32_t Signed(char c) {
  // Bytes above 0x7F, as in GBK names, count as negative.
  return static_cast<int8_t>(c);
}

// The secondary hash, before the adjustments that depend on the probed slot.
int32_t StepHash(std::string_view name, int32_t m) {
  int32_t e = 0;
  for (char c : name) e = Mod(int64_t{e} * 118 + Signed(c) - 19, m);
  return e;
}

int32_t StepValue(std::string_view name, int32_t stepHash, int32_t slot, int32_t m) {
  if (slot == 0) return 1;
  int32_t e = stepHash;
  if (e == slot) e = Mod(int64_t{e} + (name.empty() ? 0 : Signed(name[0])), m);
  return e;
}

int32_t NextSlot(int32_t j, int32_t h, int32_t e, int32_t m) {
  // Probe j lands at j * (h + e) mod m rather than at a running sum, so the slot depends only on j
  // and the latest step.
  return Mod(int64_t{j} * (int64_t{h} + e), m);
}

bool SlotHolds(const PackSlot& slot, std::string_view lowered) {
  return slot.size != 0 && std::string_view(slot.name) == lowered;
}

}  // namespace

int32_t LargestPrimeAtMost(int32_t limit) {
  for (int32_t n = limit; n > 2; --n) {
    bool prime = true;
    for (int32_t d = 2; d <= limit / 2 && d < n; ++d) {
      if (n % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return n;
  }
  return 2;
}

int32_t PackTableSize() {
  return LargestPrimeAtMost(static_cast<int32_t>(kPackSlotCapacity));
}

int32_t PackNameHash(std::string_view name, int32_t tableSize) {
  int32_t h = 0;
  // Example: for "a" with m = 9973, h = 0 * 96 + 97 - 32 = 65.
  for (char c : name) h = Mod(int64_t{h} * 96 + Signed(c) - 32, tableSize);
  return h;
}

void ClearPackTable(PackTable& table, int32_t tableSize) {
  std::memset(table.slots, 0, sizeof table.slots);
  table.tableSize = tableSize;
  table.probeLimit = 0;
}

int32_t InsertPackSlot(PackTable& table, std::string_view name, uint64_t offset, uint32_t size) {
  const int32_t m = table.tableSize;
  // The name is cut to 23 bytes before lower-casing so it fits the slot with its NUL.
  std::string lowered = AnsiLower(name.substr(0, kEntryNameMax));
  const int32_t h = PackNameHash(lowered, m);
  const int32_t stepHash = StepHash(lowered, m);
  int32_t d = h;
  int32_t j = 1;
  while (table.slots[d].size != 0) {
    // j counts the probes made; the first probe is slot h, with j = 1.
    if (j >= PackProbeCap(m)) return -1;
    int32_t e = StepValue(lowered, stepHash, d, m);
    ++j;
    d = NextSlot(j, h, e, m);
  }
  PackSlot& slot = table.slots[d];
  std::memset(slot.name, 0, sizeof slot.name);
  std::memcpy(slot.name, lowered.data(), lowered.size());
  slot.offset = offset;
  slot.size = size;
  // Lookup probes only as far as the longest insertion, so no stored name lies beyond that limit.
  if (j > table.probeLimit) table.probeLimit = j;
  return d;
}

int32_t FindPackSlot(const PackTable& table, std::string_view name) {
  const int32_t m = table.tableSize;
  // Stored names were cut to 23 bytes, so a longer name cannot match.
  if (m <= 0 || name.size() > kEntryNameMax) return -1;  // never opened, or no such long name
  std::string lowered = AnsiLower(name);
  const int32_t h = PackNameHash(lowered, m);
  if (SlotHolds(table.slots[h], lowered)) return h;
  const int32_t stepHash = StepHash(lowered, m);
  int32_t d = h;
  // Starts at j = 2 to mirror insertion, where slot h was probe 1; each probe's step comes from
  // the slot just left.
  for (int32_t j = 2; j <= table.probeLimit; ++j) {
    d = NextSlot(j, h, StepValue(lowered, stepHash, d, m), m);
    if (SlotHolds(table.slots[d], lowered)) return d;
  }
  return -1;
}

PackTableBuild BuildPackTable(PackTable& table, const uint8_t* area, size_t areaSize) {
  ClearPackTable(table, PackTableSize());
  PackTableBuild result{0, 0};
  for (size_t at = 0; at + kIndexRecordSize <= areaSize; at += kIndexRecordSize) {
    IndexRecord record = DecodeRecord(area + at);
    if (record.size == 0) break;
    // A full table has no free slot to probe for.
    bool full = result.inserted >= static_cast<size_t>(table.tableSize);
    // Dropped records are only counted here, not reported.
    if (full || InsertPackSlot(table, RecordName(record), record.offset, record.size) < 0) {
      ++result.dropped;
    } else {
      ++result.inserted;
    }
  }
  return result;
}

}  // namespace nivar::archive
