/*
 * Turns command-line words into the quiet and remove switches. Each word is ASCII-folded and
 * matched against a fixed set of spellings, and any other word is ignored.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "patchtool/tool.h"

namespace nivar::patchtool {

Arguments parseArgs(const std::vector<std::string>& arguments) {
  static constexpr std::array<std::string_view, 4> kQuiet = {"-f", "/s", "/force", "--force"};
  static constexpr std::array<std::string_view, 6> kRemove = {
      "-u", "/u", "/remove", "--remove", "/uninstall", "--uninstall"};
  Arguments result;
  for (const std::string& argument : arguments) {
    // Folding first lets "--FORCE" or "/Uninstall" match. One run can set both switches, and
    // repeats change nothing.
    std::string folded = FoldName(argument);
    if (std::find(kQuiet.begin(), kQuiet.end(), folded) != kQuiet.end()) result.quiet = true;
    if (std::find(kRemove.begin(), kRemove.end(), folded) != kRemove.end()) result.remove = true;
  }
  return result;
}

}  // namespace nivar::patchtool
