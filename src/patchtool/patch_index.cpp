/*
 * Converts the index file between its stored and plain forms, and between plain bytes and entry
 * records. The last four stored bytes are the seed used to scramble everything before them.
 * Records have a fixed size: parseEntries reads them from the plain bytes, WriteRecord writes them
 * back, and encryptIndex then restores the stored form.
 */
#include "patchtool/patch_index.h"

#include <algorithm>
#include <cstring>

namespace nivar::patchtool {

using archive::kDataOffsetBias;
using archive::kEntryNameSize;
using archive::kIndexRecordSize;

std::vector<uint8_t> DecryptIndex(std::span<const uint8_t> stored,
                                  const archive::IndexKeyTable& key) {
  std::vector<uint8_t> plain(stored.begin(), stored.end());
  // A file too short to hold a seed is returned as it came.
  if (plain.size() < 4) return plain;
  size_t area = plain.size() - 4;
  archive::ApplyIndexCipher(plain.data(), area, archive::ReadLe32(plain.data() + area), key);
  return plain;
}

std::vector<entry> parseEntries(std::span<const uint8_t> plainIndex) {
  std::vector<entry> entries;
  if (plainIndex.size() < 4) return entries;
  // A trailing partial record is ignored: 4 seed bytes plus 130 bytes at 40 per record give 3
  // records.
  size_t count = (plainIndex.size() - 4) / kIndexRecordSize;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = plainIndex.data() + i * kIndexRecordSize;
    if (record[0] == 0) break;
    const auto* name = reinterpret_cast<const char*>(record);
    entries.push_back(entry{i, std::string(name, strnlen(name, kEntryNameSize)),
                            archive::ReadLe64(record + 24), archive::ReadLe32(record + 32),
                            archive::ReadLe32(record + 36)});
  }
  return entries;
}

std::vector<uint8_t> encryptIndex(std::span<const uint8_t> plain, std::span<const uint8_t> stored,
                                  const archive::IndexKeyTable& key) {
  std::vector<uint8_t> out(plain.begin(), plain.end());
  // Padding with zeros keeps the output at least the stored length, and the stored seed is reused
  // for scrambling.
  if (out.size() < stored.size()) out.resize(stored.size(), 0);
  if (out.size() < 4 || stored.size() < 4) return out;
  size_t area = out.size() - 4;
  std::memcpy(out.data() + area, stored.data() + stored.size() - 4, 4);
  archive::ApplyIndexCipher(out.data(), area, archive::ReadLe32(out.data() + area), key);
  return out;
}

void WriteRecord(const entry& record, std::span<uint8_t> plainIndex) {
  uint8_t* bytes = plainIndex.data() + record.index * kIndexRecordSize;
  // The whole name field is zeroed first, so a shorter name leaves none of the old one behind.
  std::memset(bytes, 0, kEntryNameSize);
  std::memcpy(bytes, record.name.data(), std::min(record.name.size(), kEntryNameSize));
  archive::WriteLe64(bytes + 24, record.offset);
  archive::WriteLe32(bytes + 32, record.size);
  archive::WriteLe32(bytes + 36, record.flags);
}

std::optional<uint64_t> DataEnd(const entry& record) {
  if (record.offset < kDataOffsetBias) return std::nullopt;
  uint64_t start = record.offset - kDataOffsetBias;
  if (start > UINT64_MAX - record.size) return std::nullopt;
  return start + record.size;
}

}  // namespace nivar::patchtool
