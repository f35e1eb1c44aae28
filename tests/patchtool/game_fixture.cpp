/*
 * Builds the test game's files on disk. WriteGame places each record's bytes in CGPACK.pak at
 * rising positions through POSIX calls and encodes each record into a zeroed index buffer. It then
 * stores the seed just past the record area and enciphers only that area before writing
 * CGPACK.idx. PatternBytes supplies reproducible contents. ReadBytes, WriteBytes and FileSize
 * throw std::runtime_error on failure, so a fixture problem stops the test at once.
 */
#include "game_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nivar::patchtool::testing {
namespace {

void WriteAt(int fd, uint64_t position, const std::vector<uint8_t>& bytes) {
  // Empty writes are skipped; a short pwrite throws. Writing past the current end leaves a hole,
  // which is how firstEntryAt leaves the front of the file empty.
  if (!bytes.empty() && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(position)) !=
                            static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("fixture write failed");
  }
}

}  // namespace

GameFiles WriteGame(const std::string& folder, const std::vector<FixtureRecord>& records,
                    const GameOptions& options) {
  GameFiles files{folder, folder + "/CGPACK.pak", folder + "/CGPACK.idx"};
  std::vector<uint8_t> index(archive::kIndexFileSize, 0);
  int fd = open(files.pakPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + files.pakPath);
  // With gapBytes 5, a 100-byte entry and then a 30-byte one land at 5 and 110, leaving position
  // at 140 before the trailing bytes.
  uint64_t position = options.firstEntryAt;
  for (size_t i = 0; i < records.size(); ++i) {
    const FixtureRecord& source = records[i];
    archive::IndexRecord record{};
    // The name field needs no terminator; the record's zeros pad a shorter name.
    std::memcpy(record.name, source.name.data(),
                std::min(source.name.size(), archive::kEntryNameSize));
    record.flags = source.flags;
    // Such a record gets the fixed offset 100 and size 10 with no bias and no bytes written, and
    // position does not move.
    if (source.beforeData) {
      record.offset = 100;
      record.size = 10;
    } else {
      position += options.gapBytes;
      WriteAt(fd, position, PatternBytes(options.gapBytes, 0xFFFF));
      WriteAt(fd, position, source.data);
      // The index stores the biased offset, not the file position.
      record.offset = position + archive::kDataOffsetBias;
      record.size = static_cast<uint32_t>(source.data.size());
      position += source.data.size();
    }
    // Record i fills slot i; slots past the last record stay zero, which readers take as the end
    // of the list.
    archive::EncodeRecord(record, index.data() + i * archive::kIndexRecordSize);
  }
  WriteAt(fd, position, PatternBytes(options.trailingBytes, 0xEEEE));
  position += options.trailingBytes;
  // Sets the final length to exactly the last position, so a trailing hole still counts toward the
  // size.
  if (ftruncate(fd, static_cast<off_t>(position)) != 0)
    throw std::runtime_error("fixture truncate failed");
  close(fd);
  // The seed goes in plain text just past the record area, and only the area before it is
  // enciphered.
  archive::WriteLe32(index.data() + archive::kIndexAreaSize, options.seed);
  archive::ApplyIndexCipher(index.data(), archive::kIndexAreaSize, options.seed, options.key);
  WriteBytes(files.idxPath, index);
  return files;
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t salt) {
  std::vector<uint8_t> bytes(size);
  // The state advances once every 4 bytes; in each 64-byte span the first 32 bytes keep the whole
  // byte and the last 32 only the low 4 bits, which makes the data partly compressible.
  uint32_t state = salt * 2654435761u + 12345;
  for (size_t i = 0; i < size; ++i) {
    if (i % 4 == 0) state = state * 1103515245u + 12345;
    bytes[i] = static_cast<uint8_t>((state >> 16) & (i % 64 < 32 ? 0xFF : 0x0F));
  }
  return bytes;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A failed open also surfaces at the flush check, since writing to a failed stream leaves it
  // failed.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

uint64_t FileSize(const std::string& path) {
  struct stat info {};
  // Reports the length from stat, holes included.
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path);
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace nivar::patchtool::testing
