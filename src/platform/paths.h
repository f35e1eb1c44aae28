// Game paths as the engine writes them ('\' separators, any letter case, GBK bytes)
// resolved to files on disk (UTF-8 names, exact case).
#pragma once

#include <string>
#include <string_view>

namespace nivar::platform {

// Turns '\' into '/', converts GBK to UTF-8 and matches each part of the path against the
// folder's entries without regard to ASCII case when the exact name does not exist. Parts that
// match nothing are kept as written, so the result also serves for creating files.
std::string ResolvePath(std::string_view gamePath);

// The process's current folder (UTF-8, no trailing '/'), and changing it.
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);

// ASCII-only case-insensitive comparison, as the engine compares names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace nivar::platform
