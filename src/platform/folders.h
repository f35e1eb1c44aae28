// Folders the system keeps for the user: the documents folder, and the install-folder lookup
// that stands in for the system registry.
#pragma once

#include <optional>
#include <string>

namespace nivar::platform {

// $XDG_DOCUMENTS_DIR, else the DOCUMENTS entry of ~/.config/user-dirs.dirs, else ~/Documents.
std::string DocumentsFolder();

// Where games record their install folder: "$XDG_CONFIG_HOME/nivar/install.ini" (default
// ~/.config/nivar/install.ini). Each game has a section named by its data key, e.g.
//   [SOFTWARE\QUENDRAL\NIVAR]
//   InstFolder=/home/me/games/mygame
// Section names match without regard to case.
std::string InstallRecordPath();

// The install folder recorded under `gameDataKey`; nothing when the record, the section or the
// value is missing or empty.
std::optional<std::string> QueryInstallFolder(const std::string& gameDataKey);

}  // namespace nivar::platform
