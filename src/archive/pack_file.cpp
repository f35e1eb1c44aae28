/*
 * Builds packs and reads their indexes back. A PackWriter is used in this order: Open, then any
 * number of Add or AddFile calls, then Finish. Each add checks and appends a record before writing
 * the bytes, removes the record again if the write fails, and advances position_ so the next
 * record's offset follows on. Finish closes the data file and passes the collected records to
 * EncodeIndexFile. DecodeIndexFile and ReadIndexFile run the reverse path for the index alone.
 */
#include "archive/pack_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace nivar::archive {

IndexRecord MakeRecord(std::string_view name, uint64_t offset, uint32_t size, uint32_t flags) {
  // Zero-initialised, so a name shorter than 23 bytes is NUL-padded, and a 23-byte name still ends
  // in the NUL at byte 23.
  IndexRecord record{};
  std::memcpy(record.name, name.data(), std::min(name.size(), kEntryNameMax));
  record.offset = offset;
  record.size = size;
  record.flags = flags;
  return record;
}

std::string EncodeIndexFile(const std::vector<IndexRecord>& records, uint32_t seed,
                            const IndexKeyTable& key) {
  // Records past the given ones stay all zero. A size of 0 ends the table for readers, so unused
  // records need no other marker.
  std::string bytes(kIndexFileSize, '\0');
  auto* area = reinterpret_cast<uint8_t*>(bytes.data());
  // Records beyond 10000 are left out without an error; PackWriter never collects more than that.
  size_t count = std::min(records.size(), kIndexRecordCount);
  for (size_t i = 0; i < count; ++i) EncodeRecord(records[i], area + i * kIndexRecordSize);
  ApplyIndexCipher(area, kIndexAreaSize, seed, key);
  // The seed is stored unscrambled after the area, because the reader needs it before it can
  // unscramble.
  WriteLe32(area + kIndexAreaSize, seed);
  return bytes;
}

bool DecodeIndexFile(std::string_view bytes, const IndexKeyTable& key, IndexFile* index,
                     std::string* error) {
  if (bytes.size() != kIndexFileSize) {
    *error = "index file has " + std::to_string(bytes.size()) + " bytes, not " +
             std::to_string(kIndexFileSize);
    return false;
  }
  // Kept whole, including any records after the first of size 0, which the records vector does not
  // hold.
  index->area.assign(bytes.substr(0, kIndexAreaSize));
  auto* area = reinterpret_cast<uint8_t*>(index->area.data());
  index->seed = ReadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + kIndexAreaSize);
  ApplyIndexCipher(area, kIndexAreaSize, index->seed, key);
  index->records.clear();
  for (size_t i = 0; i < kIndexRecordCount; ++i) {
    IndexRecord record = DecodeRecord(area + i * kIndexRecordSize);
    // Stops at the first empty record, as the engine does; later records are not read even if they
    // hold data.
    if (record.size == 0) break;
    index->records.push_back(record);
  }
  return true;
}

bool ReadIndexFile(const std::string& path, const IndexKeyTable& key, IndexFile* index,
                   std::string* error) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(path, ec)) {
    *error = "cannot open " + path;
    return false;
  }
  std::string bytes(static_cast<size_t>(std::filesystem::file_size(path, ec)), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    *error = "cannot read " + path;
    return false;
  }
  if (!DecodeIndexFile(bytes, key, index, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool PackWriter::Open(const std::string& dataPath, std::string* error) {
  dataPath_ = dataPath;
  data_.open(dataPath, std::ios::binary | std::ios::trunc);
  if (!data_) {
    *error = "cannot create " + dataPath;
    return false;
  }
  // Both are reset, so a reopened writer starts a new pack with no leftover records or offsets.
  position_ = 0;
  records_.clear();
  return true;
}

bool PackWriter::AddRecordFor(std::string_view name, uint64_t size, uint32_t flags,
                              std::string* error) {
  // A NUL inside the name would cut it short when RecordName reads it back.
  if (name.empty() || name.size() > kEntryNameMax || name.find('\0') != std::string_view::npos) {
    *error = "entry name \"" + std::string(name) + "\" must have 1 to " +
             std::to_string(kEntryNameMax) + " bytes";
    return false;
  }
  // 0 is refused because a record of size 0 ends the table; the upper bound is the width of the
  // record's 32-bit size field.
  if (size == 0 || size > UINT32_MAX) {
    *error = "entry \"" + std::string(name) + "\" has " + std::to_string(size) +
             " bytes; an entry holds 1 to 4294967295";
    return false;
  }
  if (records_.size() >= kIndexRecordCount) {
    *error = "a pack holds at most " + std::to_string(kIndexRecordCount) + " entries";
    return false;
  }
  // Offset example: the first entry, at position 0, gets offset 5963; after a 100-byte entry, the
  // next gets 6063. The record is added before any bytes are written, so callers pop it again on
  // failure.
  records_.push_back(
      MakeRecord(name, position_ + kDataOffsetBias, static_cast<uint32_t>(size), flags));
  return true;
}

bool PackWriter::Add(std::string_view name, std::string_view data, uint32_t flags,
                     std::string* error) {
  if (!AddRecordFor(name, data.size(), flags, error)) return false;
  data_.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!data_) {
    records_.pop_back();
    *error = "cannot write " + dataPath_;
    return false;
  }
  position_ += data.size();
  return true;
}

bool PackWriter::AddFile(std::string_view name, const std::string& path, uint32_t flags,
                         std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  // The file was opened at its end, so tellg gives its size.
  auto size = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  // The check comes first, so a size of 0 is refused before the chunk (which would then be empty)
  // is allocated.
  if (!AddRecordFor(name, size, flags, error)) return false;
  // Small entries are the common case; a full-size buffer for each would cost more than the copy.
  std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{1} << 20)));
  uint64_t left = size;
  while (left > 0 && in && data_) {
    auto n = static_cast<std::streamsize>(std::min<uint64_t>(left, chunk.size()));
    in.read(chunk.data(), n);
    data_.write(chunk.data(), in.gcount());
    left -= static_cast<uint64_t>(in.gcount());
    // A read that returns nothing ends the loop; the left check below then reports the short copy.
    if (in.gcount() == 0) break;
  }
  // left is non-zero when the source ended early. The partial bytes stay in the data file, which
  // is why a failed writer has to be given up.
  if (left != 0 || !data_) {
    records_.pop_back();
    *error = "cannot copy " + path + " into " + dataPath_;
    return false;
  }
  position_ += size;
  return true;
}

bool PackWriter::Finish(const std::string& indexPath, uint32_t seed, const IndexKeyTable& key,
                        std::string* error) {
  // Closing flushes, so a buffered write error shows up in fail() here, before the index is
  // written.
  data_.close();
  if (data_.fail()) {
    *error = "cannot write " + dataPath_;
    return false;
  }
  // With no entries, the index is still written, its area all zero.
  std::string bytes = EncodeIndexFile(records_, seed, key);
  std::ofstream index(indexPath, std::ios::binary | std::ios::trunc);
  index.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  index.close();
  if (index.fail()) {
    *error = "cannot write " + indexPath;
    return false;
  }
  return true;
}

}  // namespace nivar::archive
