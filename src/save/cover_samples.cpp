/*
 * Copies a game's sample pictures into the player's folder. It skips entries that are not regular
 * files, not named .bmp, .jpg or .png, too large, or already present. Each filesystem query passes
 * an error code, so a failure skips an entry or ends the listing instead of throwing.
 */
#include "save/cover_samples.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/report.h"
#include "graphics/user_image.h"

namespace nivar::save {
namespace {

namespace fs = std::filesystem;

// Compares the lower-cased extension: "A.PNG" passes, while ".jpeg" does not.
bool IsPictureName(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".bmp" || ext == ".jpg" || ext == ".png";
}

}  // namespace

int CopyCoverSamples(const std::string& samples, const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(samples, ec)) return 0;
  int copied = 0;
  for (fs::directory_iterator it(samples, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code fileEc;
    // A failed file_size sets fileEc, so the entry is skipped.
    if (!entry.is_regular_file(fileEc) || !IsPictureName(entry.path()) ||
        entry.file_size(fileEc) > graphics::kUserImageMaxFileBytes || fileEc)
      continue;
    const fs::path target = fs::path(folder) / entry.path().filename();
    if (fs::exists(target, fileEc)) continue;
    if (fs::copy_file(entry.path(), target, fileEc)) {
      ++copied;
    } else {
      ReportError("无法复制示例图片: " + entry.path().filename().string());
    }
  }
  return copied;
}

}  // namespace nivar::save
