#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "patchtool/atomic_write.h"
#include "patchtool/patch.h"
#include "patchtool/picture_stream.h"

namespace nivar::patchtool {
namespace {

// Pictures are written and compared in blocks this large: few calls, and memory that does not
// grow with the pictures.
constexpr size_t kBlock = 256 * 1024;

ErrorText WriteSideFile(FileSystem& fs, const std::string& path, std::span<const uint8_t> bytes) {
  return WriteFileAtomic(fs, path, path + std::string(kTempSuffix), bytes).text;
}

// The data file's bytes at `start` for `size` bytes; none when they do not lie within `length`.
std::optional<uint64_t> RecordStart(const entry& record, uint64_t size, uint64_t length) {
  if (record.size != size || record.offset < archive::kDataOffsetBias) return std::nullopt;
  uint64_t start = record.offset - archive::kDataOffsetBias;
  if (record.size > length || start > length - record.size) return std::nullopt;
  return start;
}

// A carried picture whose stream breaks off: the pack itself is damaged.
struct StepError {
  ErrorText text;
  bool inPack = false;
};

// Whether the data file holds the stream's bytes at `start`, compared block by block; `block`
// holds two. Read errors come back as they are.
StepError HoldsPicture(File& pak, uint64_t start, PictureStream& stream, std::span<uint8_t> block,
                       bool* same) {
  *same = false;
  std::span<uint8_t> mine = block.first(block.size() / 2);
  std::span<uint8_t> theirs = block.subspan(block.size() / 2);
  for (uint64_t done = 0;;) {
    std::span<const uint8_t> bytes;
    ErrorText error = stream.Next(mine, &bytes);
    if (!error.empty()) return {error, true};
    if (bytes.empty()) break;
    error = pak.ReadAt(start + done, theirs.data(), bytes.size());
    if (!error.empty()) return {error};
    if (!std::equal(bytes.begin(), bytes.end(), theirs.begin())) return {};
    done += bytes.size();
  }
  *same = true;
  return {};
}

// Writes `picture` at `position`, straight from the block it was inflated into.
StepError WritePicture(File& pak, uint64_t position, const PackEntry& picture,
                       std::span<uint8_t> block) {
  PictureStream stream(picture);
  for (;;) {
    std::span<const uint8_t> bytes;
    ErrorText error = stream.Next(block, &bytes);
    if (!error.empty()) return {error, true};
    if (bytes.empty()) return {};
    error = pak.WriteAt(position, bytes.data(), bytes.size());
    if (!error.empty()) return {Wrap("写入 pak 失败", error)};
    position += bytes.size();
  }
}

}  // namespace

ErrorText alreadyApplied(File& pak, uint64_t pakLength, const entry& record,
                         std::span<const uint8_t> data, bool* same) {
  *same = false;
  std::optional<uint64_t> start = RecordStart(record, data.size(), pakLength);
  if (!start) return {};
  std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
  PictureStream stream(data);
  return HoldsPicture(pak, *start, stream, std::span(block.get(), kBlock), same).text;
}

ErrorText writeIdxAtomic(FileSystem& fs, const std::string& idxPath,
                         std::span<const uint8_t> bytes) {
  AtomicWriteError error = WriteFileAtomic(fs, idxPath, idxPath + std::string(kTempSuffix), bytes);
  if (error.text.empty()) return {};
  return Wrap(error.replacing ? "替换 idx 失败" : "写临时 idx 失败", error.text);
}

ErrorText Apply(FileSystem& fs, const std::string& pakPath, const std::string& idxPath,
                std::span<const PackEntry> entries, const archive::IndexKeyTable& key,
                ApplyCounts* counts, const ProgressFn& progress) {
  *counts = {};
  std::vector<uint8_t> stored;
  ErrorText error = fs.ReadAll(idxPath, &stored);
  if (!error.empty()) return Wrap("读取 idx 失败", error);
  if (stored.size() < kMinIndexFileSize) return "idx 文件太小，不像 NIVAR 索引";
  std::vector<uint8_t> plain = DecryptIndex(stored, key);
  std::vector<entry> records = parseEntries(plain);
  if (records.empty()) return "idx 解密后没有条目，密钥或格式可能不对";

  // Every record of a name, so that whichever of them a reader finds shows the new picture.
  std::map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < records.size(); ++i) byName[FoldName(records[i].name)].push_back(i);

  std::unique_ptr<File> pak;
  error = fs.OpenExclusive(pakPath, &pak);
  if (!error.empty()) return Wrap("无法打开 pak（请先关闭游戏）", error);
  uint64_t length = 0;
  error = pak->Size(&length);
  if (!error.empty()) return error;

  std::string bakPath = idxPath + std::string(kBackupSuffix);
  if (!fs.fileExists(bakPath)) {
    // From the bytes just read: what was parsed is what is kept.
    error = WriteSideFile(fs, bakPath, stored);
    if (!error.empty()) return Wrap("备份 idx 失败", error);
  }
  std::string origSizePath = pakPath + std::string(kOrigSizeSuffix);
  if (!fs.fileExists(origSizePath)) {
    std::string digits = std::to_string(length);
    error =
        WriteSideFile(fs, origSizePath,
                      std::span(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()));
    if (!error.empty()) return Wrap("记录原 pak 大小失败", error);
  }

  std::vector<const PackEntry*> wanted;
  std::vector<const std::vector<size_t>*> wantedRecords;
  for (const PackEntry& picture : entries) {
    auto found = byName.find(FoldName(picture.Name));
    if (found == byName.end()) {
      ++counts->notFound;
    } else if (picture.Size() > 0) {
      wanted.push_back(&picture);
      wantedRecords.push_back(&found->second);
    }
  }

  const int total = static_cast<int>(wanted.size());
  if (progress) progress(0, total);
  std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
  std::span<uint8_t> blockSpan(block.get(), kBlock);
  uint64_t end = length;
  for (size_t w = 0; w < wanted.size(); ++w) {
    const PackEntry& picture = *wanted[w];
    const std::vector<size_t>& found = *wantedRecords[w];
    uint64_t size = picture.Size();
    bool allSame = true;
    StepError step;
    for (size_t i : found) {
      std::optional<uint64_t> start = RecordStart(records[i], size, length);
      bool same = false;
      if (start) {
        PictureStream stream(picture);
        step = HoldsPicture(*pak, *start, stream, blockSpan, &same);
        if (!step.inPack && !step.text.empty()) {
          return Wrap("检查 " + picture.Name + " 失败", step.text);
        }
      }
      allSame = allSame && same;
      if (!allSame || !step.text.empty()) break;
    }
    if (step.text.empty() && !allSame) step = WritePicture(*pak, end, picture, blockSpan);
    if (step.inPack) {
      // Payloads are proven as they are inflated. The index still points at the old bytes;
      // the data file is cut back to its length before this run, and where that fails the
      // appended bytes stay unreferenced, as after a failed write.
      pak->Truncate(length);
      return Wrap(kPackLoadError, step.text);
    }
    if (!step.text.empty()) return step.text;
    if (allSame) {
      ++counts->alreadyDone;
    } else {
      for (size_t i : found) {
        records[i].offset = end + archive::kDataOffsetBias;
        records[i].size = static_cast<uint32_t>(size);
        WriteRecord(records[i], plain);
      }
      end += size;
      ++counts->written;
    }
    if (progress) progress(static_cast<int>(w) + 1, total);
  }

  if (counts->written > 0) {
    // The new bytes must be on disk before an index that points at them.
    error = pak->Sync();
    if (!error.empty()) return Wrap("写入 pak 失败", error);
    error = writeIdxAtomic(fs, idxPath, encryptIndex(plain, stored, key));
    if (!error.empty()) return error;
  }
  error = pak->Close();
  if (!error.empty()) return Wrap("写入 pak 失败", error);
  if (counts->written == 0 && counts->alreadyDone == 0) {
    return "没有成功处理任何文件（idx 中找不到对应条目）";
  }
  return {};
}

}  // namespace nivar::patchtool
