// Builds pack files for tests: well-formed entries, or records pointing anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_file.h"
#include "archive/pack_format.h"

namespace nivar::testing {

class PackBuilder {
 public:
  PackBuilder();

  // An entry whose bytes follow the previous entry's in the data file.
  PackBuilder& Add(std::string_view name, std::string_view data, uint32_t flags = 0);
  // Moves the end of the data to `position`, leaving a hole (a sparse file on disk).
  PackBuilder& SkipTo(uint64_t position);
  // A record written as given; its offset and size need not point at real data.
  PackBuilder& AddRecord(std::string_view name, uint64_t offset, uint32_t size, uint32_t flags = 0);
  PackBuilder& Seed(uint32_t seed);
  PackBuilder& Key(const archive::IndexKeyTable& key);

  // Writes `<base>.idx` and `<base>.pak`; throws on failure.
  void Write(const std::string& base) const;
  // The index file's bytes alone.
  std::string IndexBytes() const;

  const std::vector<archive::IndexRecord>& records() const { return records_; }

 private:
  struct Piece {
    uint64_t position;
    std::string data;
  };
  std::vector<Piece> pieces_;
  std::vector<archive::IndexRecord> records_;
  uint64_t position_ = 0;
  uint32_t seed_ = 0x1234567u;
  archive::IndexKeyTable key_;
};

}  // namespace nivar::testing
