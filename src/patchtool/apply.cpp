#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "patchtool/atomic_write.h"
#include "patchtool/patch.h"

namespace nivar::patchtool {
namespace {

constexpr size_t kCompareChunk = 1 << 20;

ErrorText WriteSideFile(FileSystem& fs, const std::string& path, std::span<const uint8_t> bytes) {
  return WriteFileAtomic(fs, path, path + std::string(kTempSuffix), bytes).text;
}

}  // namespace

ErrorText alreadyApplied(File& pak, uint64_t pakLength, const entry& record,
                         std::span<const uint8_t> data, bool* same) {
  *same = false;
  if (record.size != data.size() || record.offset < archive::kDataOffsetBias) return {};
  uint64_t start = record.offset - archive::kDataOffsetBias;
  if (record.size > pakLength || start > pakLength - record.size) return {};
  std::vector<uint8_t> buffer(std::min<size_t>(data.size(), kCompareChunk));
  for (size_t done = 0; done < data.size();) {
    size_t step = std::min(buffer.size(), data.size() - done);
    ErrorText error = pak.ReadAt(start + done, buffer.data(), step);
    if (!error.empty()) return error;
    if (!std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(step),
                    data.begin() + static_cast<std::ptrdiff_t>(done))) {
      return {};
    }
    done += step;
  }
  *same = true;
  return {};
}

ErrorText writeIdxAtomic(FileSystem& fs, const std::string& idxPath,
                         std::span<const uint8_t> bytes) {
  AtomicWriteError error = WriteFileAtomic(fs, idxPath, idxPath + std::string(kTempSuffix), bytes);
  if (error.text.empty()) return {};
  return Wrap(error.replacing ? "替换 idx 失败" : "写临时 idx 失败", error.text);
}

ErrorText Apply(FileSystem& fs, const std::string& pakPath, const std::string& idxPath,
                std::span<const PackEntry> entries, const archive::IndexKeyTable& key,
                ApplyCounts* counts) {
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

  uint64_t end = length;
  for (const PackEntry& picture : entries) {
    auto found = byName.find(FoldName(picture.Name));
    if (found == byName.end()) {
      ++counts->notFound;
      continue;
    }
    if (picture.Data.empty()) continue;
    bool allSame = true;
    for (size_t i : found->second) {
      bool same = false;
      error = alreadyApplied(*pak, length, records[i], picture.Data, &same);
      if (!error.empty()) return Wrap("检查 " + picture.Name + " 失败", error);
      allSame = allSame && same;
    }
    if (allSame) {
      ++counts->alreadyDone;
      continue;
    }
    error = pak->WriteAt(end, picture.Data.data(), picture.Data.size());
    if (!error.empty()) return Wrap("写入 pak 失败", error);
    for (size_t i : found->second) {
      records[i].offset = end + archive::kDataOffsetBias;
      records[i].size = static_cast<uint32_t>(picture.Data.size());
      WriteRecord(records[i], plain);
    }
    end += picture.Data.size();
    ++counts->written;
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
