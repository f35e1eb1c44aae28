/*
 * Builds a pack as two files from pieces collected in memory. Each Add makes an index record and a
 * data piece at the current position, then moves the position past the piece. SkipTo moves the
 * position instead, and AddRecord makes a record with no data behind it. Nothing touches disk
 * until Write, which places every piece by seeking and then encodes all records with the current
 * seed and key, so Seed and Key may come at any point before Write or IndexBytes.
 */
#include "support/pack_builder.h"

#include <fstream>
#include <stdexcept>

namespace nivar::testing {

PackBuilder::PackBuilder() : key_(archive::DefaultIndexKey()) {}

PackBuilder& PackBuilder::Add(std::string_view name, std::string_view data, uint32_t flags) {
  // The record's offset carries kDataOffsetBias while the piece keeps the raw position: a first
  // Add of 10 bytes gives a record at kDataOffsetBias, a piece at 0 and a next position of 10.
  records_.push_back(archive::MakeRecord(name, position_ + archive::kDataOffsetBias,
                                         static_cast<uint32_t>(data.size()), flags));
  pieces_.push_back({position_, std::string(data)});
  position_ += data.size();
  return *this;
}

PackBuilder& PackBuilder::SkipTo(uint64_t position) {
  position_ = position;
  return *this;
}

PackBuilder& PackBuilder::AddRecord(std::string_view name, uint64_t offset, uint32_t size,
                                    uint32_t flags) {
  records_.push_back(archive::MakeRecord(name, offset, size, flags));
  return *this;
}

PackBuilder& PackBuilder::Seed(uint32_t seed) {
  seed_ = seed;
  return *this;
}

PackBuilder& PackBuilder::Key(const archive::IndexKeyTable& key) {
  key_ = key;
  return *this;
}

std::string PackBuilder::IndexBytes() const {
  return archive::EncodeIndexFile(records_, seed_, key_);
}

void PackBuilder::Write(const std::string& base) const {
  std::ofstream data(base + ".pak", std::ios::binary | std::ios::trunc);
  for (const Piece& piece : pieces_) {
    // Pieces are written in the order they were added, so after a SkipTo backwards a later piece
    // overwrites earlier bytes. Seeking past the end leaves a gap that reads back as zeros, and a
    // SkipTo after the last Add adds nothing to the file.
    data.seekp(static_cast<std::streamoff>(piece.position));
    data.write(piece.data.data(), static_cast<std::streamsize>(piece.data.size()));
  }
  data.close();
  std::ofstream index(base + ".idx", std::ios::binary | std::ios::trunc);
  std::string bytes = IndexBytes();
  index.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  index.close();
  // Both files are attempted before this check, and close sets failbit when flushing fails, so a
  // failure on either file throws, possibly after the other has been written.
  if (data.fail() || index.fail()) throw std::runtime_error("cannot write pack " + base);
}

}  // namespace nivar::testing
