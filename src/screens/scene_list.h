// The scene gallery's entries, from the optional game file "SceneList.txt" (GBK): one entry a
// line, "page index register scriptFile label", with '#' or ';' starting a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nivar::screens {

inline constexpr int kScenePages = 6;
inline constexpr int kScenesPerPage = 16;
inline constexpr size_t kSceneNameSize = 64;  // each name is shorter

struct SceneEntry {
  int32_t page = 0;
  int32_t index = 0;
  std::string seenRegister;  // without the leading '@'
  std::string scriptFile;
  std::string label;
};

// The entries of the text; a bad line is reported with its line number and left out.
std::vector<SceneEntry> ParseSceneList(std::string_view text);
// The entries of "SceneList.txt" in the game folder; none when there is no such file.
std::vector<SceneEntry> ReadSceneList();

}  // namespace nivar::screens
