// Whole pack files, for the tools and test fixtures: building a pack from entries and reading an
// index file back into records. No engine dependencies.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_format.h"

namespace nivar::archive {

// The 400004-byte index file for `records` (at most 10000), scrambled with `seed`.
std::string EncodeIndexFile(const std::vector<IndexRecord>& records, uint32_t seed,
                            const IndexKeyTable& key);

struct IndexFile {
  std::vector<IndexRecord> records;  // the used records, up to the first of size 0
  uint32_t seed = 0;
  std::string area;  // the whole unscrambled record area
};

// Unscrambles an index file's bytes; false with `error` set when the length is not 400004.
bool DecodeIndexFile(std::string_view bytes, const IndexKeyTable& key, IndexFile* index,
                     std::string* error);
bool ReadIndexFile(const std::string& path, const IndexKeyTable& key, IndexFile* index,
                   std::string* error);

// Writes a data file front to back and collects the records for its index. After a failed call
// the data file is in an unknown state: give up and remove it.
class PackWriter {
 public:
  // Creates (truncates) the data file.
  bool Open(const std::string& dataPath, std::string* error);

  // Appends `data` as entry `name` (1 to 23 bytes). Names are not checked for duplicates here.
  bool Add(std::string_view name, std::string_view data, uint32_t flags, std::string* error);
  // Appends a file's contents as entry `name`, streamed.
  bool AddFile(std::string_view name, const std::string& path, uint32_t flags, std::string* error);
  // Closes the data file and writes the index.
  bool Finish(const std::string& indexPath, uint32_t seed, const IndexKeyTable& key,
              std::string* error);

  uint64_t position() const { return position_; }

 private:
  bool AddRecordFor(std::string_view name, uint64_t size, uint32_t flags, std::string* error);

  std::ofstream data_;
  std::string dataPath_;
  uint64_t position_ = 0;
  std::vector<IndexRecord> records_;
};

// A record with the given fields; the name is cut to 23 bytes.
IndexRecord MakeRecord(std::string_view name, uint64_t offset, uint32_t size, uint32_t flags = 0);

}  // namespace nivar::archive
