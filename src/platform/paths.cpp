/*
 * Maps the engine's backslash-separated, case-blind names onto the case-sensitive file system, and
 * wraps the working-folder calls. ResolvePath walks the path one part at a time. It keeps a part
 * as written when that name exists, and otherwise asks FindInFolder for an entry that equals it
 * ignoring ASCII case. After the first part that matches nothing, the rest is appended unchecked.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/encoding.h"

namespace nivar::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat, so a symbolic link counts as existing even when its target is gone.
  return ::lstat(path.c_str(), &st) == 0;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Finds `part` in `folder` without regard to ASCII case; empty when nothing matches.
std::string FindInFolder(const std::string& folder, const std::string& part) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    // The first match in readdir order wins; the caller has already tried the exact name.
    if (EqualsIgnoreCase(e->d_name, part)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string ResolvePath(std::string_view gamePath) {
  // Converting first keeps a GBK trail byte of 0x5C from being taken for a separator.
  std::string utf8 = GbkToUtf8(gamePath);
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    if (slash == std::string::npos) slash = utf8.size();
    parts.push_back(utf8.substr(start, slash - start));
    start = slash + 1;
  }
  // Empty parts from a leading, doubled or trailing '/' are skipped below; the leading one is
  // restored here.
  bool absolute = !utf8.empty() && utf8[0] == '/';
  std::string result = absolute ? "/" : "";
  bool trailingSlash = !utf8.empty() && utf8.back() == '/';
  bool resolving = true;  // once a part is missing, nothing below it can exist
  // Example: "SAVE\Slot1.DAT" with save/slot1.dat on disk becomes "save/", then "save/slot1.dat/",
  // and the last '/' is dropped at the end.
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    std::string candidate = result + part;
    // ".." is never looked up; it is appended as written.
    if (resolving && part != ".." && !Exists(candidate)) {
      std::string match = FindInFolder(result, part);
      if (match.empty()) {
        resolving = false;
      } else {
        candidate = result + match;
      }
    }
    result = candidate + "/";
  }
  // An input ending in '/' keeps the '/'; an empty or separator-only relative input becomes ".".
  if (!result.empty() && result != "/" && !trailingSlash) result.pop_back();
  if (result.empty()) result = ".";
  return result;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    // Any getcwd failure doubles the buffer; the function gives up with "." once the buffer has
    // passed 1 MiB.
    if (buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool ChangeDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

}  // namespace nivar::platform
