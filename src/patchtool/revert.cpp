/*
 * Undoes an apply: the saved index goes back over the current one, and the pack is cut back to its
 * size before patching. Revert checks the backup exists, locks the pack and learns the original
 * size. It refuses if that size would cut into data the backup points at. It writes the index back
 * only when it differs, then truncates, syncs and closes the pack.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "patchtool/patch.h"
#include "patchtool/path_text.h"

namespace nivar::patchtool {
namespace {

// A decimal 64-bit number with an optional sign, blanks around it allowed.
std::optional<int64_t> ParseDecimal(std::string_view text) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign alone, or blanks alone, are rejected.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  }
  // "-0" gives 0.
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// The end of the data the backup's records point at; 0 when none points into the data file.
uint64_t BackupDataEnd(const std::vector<entry>& records) {
  uint64_t end = 0;
  // A record that DataEnd gives no value for counts as 0.
  for (const entry& record : records) end = std::max(end, DataEnd(record).value_or(0));
  return end;
}

// The backup's records that the current index holds otherwise: the pictures a revert restores.
int ChangedRecords(const std::vector<entry>& current, const std::vector<entry>& backup) {
  int changed = 0;
  for (const entry& record : backup) {
    // A record is unchanged only if the current index has one at the same position with the same
    // name, offset and size. A position past the current index's end counts as changed.
    bool same = record.index < current.size() && current[record.index].name == record.name &&
                current[record.index].offset == record.offset &&
                current[record.index].size == record.size;
    if (!same) ++changed;
  }
  return changed;
}

}  // namespace

ErrorText readOrigSize(FileSystem& fs, const std::string& pakPath, const std::string& bakPath,
                       const archive::IndexKeyTable& key, uint64_t* size) {
  std::string origSizePath = pakPath + std::string(kOrigSizeSuffix);
  std::vector<uint8_t> bytes;
  if (fs.fileExists(origSizePath)) {
    ErrorText error = fs.ReadAll(origSizePath, &bytes);
    if (!error.empty()) return error;
    std::optional<int64_t> value =
        ParseDecimal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The whole file must be one number above zero, with blanks allowed around it.
    if (!value || *value <= 0) return "origsize 无效";
    *size = static_cast<uint64_t>(*value);
    return {};
  }
  ErrorText error = fs.ReadAll(bakPath, &bytes);
  if (!error.empty()) return error;
  // Without the side file, the size is the end of the data the backup index points at.
  uint64_t end = BackupDataEnd(parseEntries(DecryptIndex(bytes, key)));
  if (end == 0) return "idx.bak 里算不出原大小";
  *size = end;
  return {};
}

ErrorText Revert(FileSystem& fs, const std::string& pakPath, const std::string& idxPath,
                 const archive::IndexKeyTable& key, const ProgressFn& progress) {
  std::string bakPath = idxPath + std::string(kBackupSuffix);
  if (!fs.fileExists(bakPath)) {
    return "找不到 " + FileNameOf(bakPath) + "，无法还原（请确认曾用本程序打过包）";
  }
  std::unique_ptr<File> pak;
  // The pack is locked before anything is read and held until Close at the end.
  ErrorText error = fs.OpenExclusive(pakPath, &pak);
  uint64_t length = 0;
  // Size is asked only after a successful open, since pak is null otherwise.
  if (error.empty()) error = pak->Size(&length);
  if (!error.empty()) return Wrap("无法打开 pak（请先关闭游戏）", error);
  uint64_t origSize = 0;
  error = readOrigSize(fs, pakPath, bakPath, key, &origSize);
  if (!error.empty()) return Wrap("无法确定原 pak 大小", error);

  std::vector<uint8_t> current;
  error = fs.ReadAll(idxPath, &current);
  if (!error.empty()) return Wrap("读取 idx 失败", error);
  std::vector<uint8_t> backup;
  error = fs.ReadAll(bakPath, &backup);
  if (!error.empty()) return Wrap("读取 idx.bak 失败", error);
  std::vector<entry> backupRecords = parseEntries(DecryptIndex(backup, key));
  // Both the raw minimum size and at least one parsed record are required.
  if (backup.size() < kMinIndexFileSize || backupRecords.empty()) {
    return "idx.bak 不是有效的索引，无法还原";
  }
  // A cut below what the restored index points at would destroy the game's own pictures.
  uint64_t backupEnd = BackupDataEnd(backupRecords);
  // Example: backup records ending at 5000 with an origsize of 4000 are refused. A size taken from
  // the backup itself equals backupEnd and passes.
  if (origSize < backupEnd) {
    return "原 pak 大小 " + std::to_string(origSize) + " 小于 idx.bak 所指数据的结尾 " +
           std::to_string(backupEnd) + "，拒绝还原";
  }

  int restored = 0;
  // A byte-identical index is not rewritten, and restored stays 0.
  if (current != backup) {
    restored = ChangedRecords(parseEntries(DecryptIndex(current, key)), backupRecords);
    if (progress) progress(0, restored);
    error = writeIdxAtomic(fs, idxPath, backup);
    if (!error.empty()) return Wrap("还原 idx 失败", error);
  }
  // Reported once in every case, as 0 / 0 when nothing changed.
  if (progress) progress(restored, restored);
  // Only shrinks the pack; one already at or below origSize is left as it is. The index is
  // restored first, so no index is left pointing past the end of a cut pack.
  if (origSize < length) {
    error = pak->Truncate(origSize);
    if (error.empty()) error = pak->Sync();
    if (!error.empty()) return Wrap("截断 pak 失败（请先关闭游戏）", error);
  }
  // Close releases the pack and reports its own failure.
  error = pak->Close();
  if (!error.empty()) return Wrap("截断 pak 失败（请先关闭游戏）", error);
  return {};
}

}  // namespace nivar::patchtool
