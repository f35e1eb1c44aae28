// nivar-save: what a save folder holds and whether each file reads back whole.
#pragma once

#include <string>

#include "archive/pack_format.h"

namespace nivar::savetool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One line per save file of `folder` (the global save, then slots 0 to 79): slot, save time,
// text line and whether it reads back whole. kExitFailed when any file does not.
int RunList(const std::string& folder, const archive::IndexKeyTable& key);

// The header, the block lengths and the decoded sizes of one file, global or slot (told by its
// name, else by which reading succeeds).
int RunCheck(const std::string& path, const archive::IndexKeyTable& key);

}  // namespace nivar::savetool
