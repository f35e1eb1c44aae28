// A pack: its index (as plain records the target scrambles, or as the file's raw bytes) and its
// data file, written to the game folder and opened as a picture pack or as the script pack,
// then every record the index names read back as the engine reads entries.
//
// Input: one mode byte (bit 0: raw index bytes; bit 1: the script pack; bits 2..7: the read
// buffer's size, as a power of two), the index part's length (4 bytes, little-endian), the index
// part, the data file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_state.h"
#include "archive/pack_archive.h"
#include "archive/pack_file.h"
#include "archive/pack_format.h"
#include "support/game_folder.h"

namespace {

using namespace nivar;
using namespace nivar::archive;

// The index file the engine will read: plain records, zero-padded to the record area and
// scrambled with the seed, or the raw bytes as given (any length, so refusals are reached).
std::string IndexFileBytes(bool raw, std::string_view part) {
  if (raw) return std::string(part);
  std::string file(kIndexFileSize, '\0');
  const size_t used = std::min(part.size(), kIndexAreaSize);
  std::memcpy(file.data(), part.data(), used);
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  const uint32_t seed = 0x2468ACEu ^ static_cast<uint32_t>(part.size());
  ApplyIndexCipher(bytes, kIndexAreaSize, seed, Archive().indexKey);
  WriteLe32(bytes + kIndexAreaSize, seed);
  return file;
}

// Reads every named record and checks what came back against the data file.
void ReadAll(const PackArchive& pack, const IndexFile& index, std::string_view data,
             std::vector<uint8_t>& buffer, bool script) {
  for (const IndexRecord& record : index.records) {
    const std::string name(RecordName(record));
    int32_t slot = -1;
    const int64_t n = script ? ReadScriptPackEntry(pack, name, buffer.data(), buffer.size())
                             : ReadPackEntry(pack, name, buffer.data(), buffer.size(), &slot);
    const int32_t found = FindPackEntry(pack, name);
    if (n < 0) continue;
    if (found < 0 || found >= pack.table.tableSize) __builtin_trap();
    const PackSlot& entry = pack.table.slots[found];
    if (uint64_t(n) != entry.size || size_t(n) > buffer.size()) __builtin_trap();
    const uint64_t offset = script ? uint32_t(entry.offset) : entry.offset;
    const uint64_t start = offset - kDataOffsetBias;
    if (offset < kDataOffsetBias || start > data.size() || size_t(n) > data.size() - start)
      __builtin_trap();
    if (std::memcmp(buffer.data(), data.data() + start, size_t(n)) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  fuzz::GameFolder& folder = fuzz::Folder();
  const testing::ScopedChdir inside = folder.Enter();
  const bool raw = (data[0] & 1) != 0;
  const bool script = (data[0] & 2) != 0;
  std::vector<uint8_t> buffer(size_t{1} << std::min(data[0] >> 2, 16));
  const size_t claimed = ReadLe32(data + 1);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::string_view part = rest.substr(0, claimed);
  const std::string_view packData = rest.substr(part.size());

  const std::string indexBytes = IndexFileBytes(raw, part);
  testing::WriteFile(folder / "pack.idx", indexBytes);
  testing::WriteFile(folder / "pack.pak", packData);

  // The tools' decoder refuses exactly what the engine refuses.
  IndexFile index;
  std::string error;
  const bool decoded = DecodeIndexFile(indexBytes, Archive().indexKey, &index, &error);
  if (decoded == (indexBytes.size() != kIndexFileSize)) __builtin_trap();
  if (!decoded && error.empty()) __builtin_trap();
  if (index.records.size() > kIndexRecordCount) __builtin_trap();

  if (script) {
    PackArchive& scripts = Archive().scriptPack;
    OpenScriptPack(scripts, "pack.idx", "pack.pak");
    if (decoded != (scripts.memoryBlock != nullptr)) __builtin_trap();
    if (decoded) ReadAll(scripts, index, packData, buffer, true);
    CloseScriptPack(scripts);
  } else {
    PackArchive& pictures = Archive().picturePack;
    OpenPack(pictures, "PACK.IDX", "Pack.pak");
    if (decoded != (pictures.dataFile >= 0)) __builtin_trap();
    if (decoded) ReadAll(pictures, index, packData, buffer, false);
    ClosePack(pictures);
  }

  folder.Clear();
  return 0;
}
