// Writing the carried pictures into the game's picture pack, and undoing it from the backups.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "archive/pack_format.h"
#include "patchtool/embedded_pack.h"
#include "patchtool/error_text.h"
#include "patchtool/file_system.h"
#include "patchtool/patch_index.h"

namespace nivar::patchtool {

inline constexpr std::string_view kBackupSuffix = ".bak";
inline constexpr std::string_view kOrigSizeSuffix = ".origsize";
inline constexpr std::string_view kTempSuffix = ".tmp";
// What a damaged carried pack is reported under, at load or when a payload breaks off.
inline constexpr const char* kPackLoadError = "加载内嵌汉化包失败";

struct ApplyCounts {
  int written = 0;
  int alreadyDone = 0;
  int notFound = 0;
};

// Told how many pictures of how many are done: before the first and after each.
using ProgressFn = std::function<void(int done, int total)>;

// The pictures are written in the order given, each as it is inflated. A packed picture whose
// stream proves damaged ends the run under kPackLoadError, the index untouched and the data file
// cut back. Only the pictures the index names and that have bytes count towards the progress.
ErrorText Apply(FileSystem& fs, const std::string& pakPath, const std::string& idxPath,
                std::span<const PackEntry> entries, const archive::IndexKeyTable& key,
                ApplyCounts* counts, const ProgressFn& progress = {});

// The pictures a revert restores are the records whose backup differs; they are done together
// when the index is back.
ErrorText Revert(FileSystem& fs, const std::string& pakPath, const std::string& idxPath,
                 const archive::IndexKeyTable& key, const ProgressFn& progress = {});

// The data file's length before the first apply: the length file, else the end of the backup
// index's data.
ErrorText readOrigSize(FileSystem& fs, const std::string& pakPath, const std::string& bakPath,
                       const archive::IndexKeyTable& key, uint64_t* size);

// Whether `record` already points at exactly `data` within the first `pakLength` bytes; reads
// nothing unless the record's span lies inside them.
ErrorText alreadyApplied(File& pak, uint64_t pakLength, const entry& record,
                         std::span<const uint8_t> data, bool* same);

// Replaces the index through idxPath + ".tmp" in one rename.
ErrorText writeIdxAtomic(FileSystem& fs, const std::string& idxPath,
                         std::span<const uint8_t> bytes);

}  // namespace nivar::patchtool
