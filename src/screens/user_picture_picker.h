// The player's own pictures: the files of the cover folder a cover may show, and the screen on
// which the player picks one or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nivar::screens {

// A cover's file-name register holds this many bytes before its NUL.
inline constexpr size_t kUserGraphicNameMax = 254;

// The BMP, JPEG and PNG files of `folder` (UTF-8), known by their extension in any letter case,
// sorted by name. Folders, other files, names with a backslash and names that GBK cannot hold or
// that would not fit the register are left out. The names are GBK, as a cover's register keeps
// them. A folder that cannot be read lists nothing.
std::vector<std::string> ListUserGraphics(const std::string& folder);

// The list's first entry, which stands for no own picture (GBK).
std::string NoUserGraphicEntry();

enum class PickResult { kCancelled, kPicture, kNoPicture, kQuitFlag };
struct UserGraphicChoice {
  PickResult result = PickResult::kCancelled;
  std::string name;  // GBK, with kPicture
};

// The picker over the cover folder: "UsrGrp" the list's page, "UsrGrpC" its lit buttons,
// "UsrGrpS" the look of the entry in use, "UsrGrpBC" page buttons that lead nowhere,
// "UsrGrpParts" the page number's digits, "UsrGrpMask" the buttons. `current` is the file in use
// (GBK), empty for none. A right click or the close button cancels.
UserGraphicChoice UserGraphicPicker(std::string_view current);

}  // namespace nivar::screens
