/*
 * Builds and reads save files: a fixed header, one little-endian 32-bit length per block, the
 * blocks' LZSS streams back to back under the archive index cipher, and a final seed byte left
 * unciphered. The decoder must be given the same number and sizes of blocks as the encoder, since
 * the length table's size and each length's bound come from them. Decoding fails at the first bad
 * header, length, stream or size, reported as a SaveFileStatus with a text for display.
 */
#include "save/save_format.h"

#include <algorithm>

#include "save/lzss.h"

namespace nivar::save {
namespace {

constexpr size_t kLengthSize = 4;

}  // namespace

std::array<uint8_t, kHeaderSize> SaveHeader() {
  // Bytes after kHeaderText stay zero.
  std::array<uint8_t, kHeaderSize> header{};
  std::copy(kHeaderText.begin(), kHeaderText.end(), header.begin());
  return header;
}

void ScrambleSaveBytes(std::span<uint8_t> bytes, uint8_t seedByte,
                       const archive::IndexKeyTable& key) {
  archive::ApplyIndexCipher(bytes.data(), bytes.size(), SeedFromByte(seedByte), key);
}

std::vector<uint8_t> EncodeSaveFile(std::span<const std::span<const uint8_t>> blocks,
                                    uint8_t seedByte, const archive::IndexKeyTable& key) {
  const std::array<uint8_t, kHeaderSize> header = SaveHeader();
  std::vector<uint8_t> file(header.begin(), header.end());
  // Length slots are reserved now and filled once each stream's size is known.
  file.resize(kHeaderSize + kLengthSize * blocks.size());
  const size_t dataStart = file.size();
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t before = file.size();
    LzssCompress(blocks[i], &file);
    archive::WriteLe32(&file[kHeaderSize + kLengthSize * i],
                       static_cast<uint32_t>(file.size() - before));
  }
  // Only the streams are ciphered; header, lengths and the seed byte stay readable.
  ScrambleSaveBytes(std::span<uint8_t>(file).subspan(dataStart), seedByte, key);
  file.push_back(seedByte);
  return file;
}

SaveFileStatus DecodeSaveFile(std::span<const uint8_t> file,
                              std::span<const std::span<uint8_t>> blocks,
                              const archive::IndexKeyTable& key) {
  const size_t dataStart = kHeaderSize + kLengthSize * blocks.size();
  // Needs room for the header, every length and the seed byte; with two blocks, the streams start
  // 8 bytes after the header.
  if (file.size() < dataStart + 1) return SaveFileStatus::kTooShort;
  const std::array<uint8_t, kHeaderSize> header = SaveHeader();
  if (!std::equal(header.begin(), header.end(), file.begin())) return SaveFileStatus::kForeign;
  // Lengths are summed in 64 bits, so claims near 2^32 cannot wrap into a plausible total.
  uint64_t total = 0;
  std::vector<size_t> lengths;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const uint32_t length = archive::ReadLe32(&file[kHeaderSize + kLengthSize * i]);
    // A stream longer than LzssBound cannot come from the encoder.
    if (length > LzssBound(blocks[i].size())) return SaveFileStatus::kBadLength;
    lengths.push_back(length);
    total += length;
  }
  // The final 1 leaves room for the seed byte, read right after the streams.
  if (total > file.size() - dataStart - 1) return SaveFileStatus::kBadLength;
  std::vector<uint8_t> data(file.begin() + static_cast<ptrdiff_t>(dataStart),
                            file.begin() + static_cast<ptrdiff_t>(dataStart + total));
  ScrambleSaveBytes(data, file[dataStart + total], key);
  size_t at = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::span<const uint8_t> stream(data.data() + at, lengths[i]);
    at += lengths[i];
    // A cut match means corrupt data; too much or too little output means the size is wrong.
    switch (LzssDecompress(stream, blocks[i])) {
      case LzssStatus::kOk:
        break;
      case LzssStatus::kTruncated:
        return SaveFileStatus::kBadData;
      case LzssStatus::kOverflow:
      case LzssStatus::kShort:
        return SaveFileStatus::kWrongSize;
    }
  }
  return SaveFileStatus::kOk;
}

std::string_view SaveFileStatusText(SaveFileStatus status) {
  switch (status) {
    case SaveFileStatus::kOk:
      return "完好";
    case SaveFileStatus::kTooShort:
      return "文件过短";
    case SaveFileStatus::kForeign:
      return "文件头不是存档文件头";
    case SaveFileStatus::kBadLength:
      return "压缩数据长度超出文件";
    case SaveFileStatus::kBadData:
      return "压缩数据损坏";
    case SaveFileStatus::kWrongSize:
      return "数据块大小不符";
  }
  // Returned only for values outside the enumerators.
  return "";
}

}  // namespace nivar::save
