// Reading entries of an opened pack by name. Picture and sound packs read from their open data
// file; the script pack keeps its whole data file in memory. Every read holds the archive lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/pack_table.h"

namespace nivar::archive {

inline constexpr size_t kScriptPackMemorySize = 12000000;

// An opened pack. The engine keeps one per class; it never changes after opening, so lookups need
// no lock. Large (the table is 400 KB): filled in place, never copied.
struct PackArchive {
  std::string dataFileName;
  std::string indexFileName;
  int dataFile = -1;  // -1: the pack is unusable
  uint64_t dataSize = 0;
  PackTable table{};
  std::unique_ptr<uint8_t[]> memoryBlock;  // script pack only: the data file's bytes
  size_t memorySize = 0;

  PackArchive() = default;
  PackArchive(const PackArchive&) = delete;
  PackArchive& operator=(const PackArchive&) = delete;
};

// Picture and sound packs. A missing index leaves the pack unusable without a message (the caller
// reports); a damaged index is reported here. Paths are game paths ('\', any case, GBK).
void OpenPack(PackArchive& pack, std::string_view indexPath, std::string_view dataPath);

// The script pack, its data file read whole into memory; every failure is reported.
void OpenScriptPack(PackArchive& pack, std::string_view indexPath, std::string_view dataPath);

// Frees the memory copy and closes the data file (the engine closes only the script pack).
void CloseScriptPack(PackArchive& pack);
void ClosePack(PackArchive& pack);

// Slot of `name` (any letter case), or -1.
int32_t FindPackEntry(const PackArchive& pack, std::string_view name);

// Reads the entry into buffer[0..capacity); bytes read, or -1 when the name is missing (no
// message) or the record does not fit the data file or the buffer (reported).
int64_t ReadPackEntry(const PackArchive& pack, std::string_view name, void* buffer, size_t capacity,
                      int32_t* slot);

// As ReadPackEntry, from the memory copy of the script pack.
int64_t ReadScriptPackEntry(const PackArchive& pack, std::string_view name, void* buffer,
                            size_t capacity);

}  // namespace nivar::archive
