/*
 * Finds the folder holding the game's CGPACK.pak and CGPACK.idx. Candidate folders are the
 * executable's folder, the current folder and the parent of each, and in each one both names are
 * looked up ignoring ASCII case. The first folder with both files wins; otherwise the error ends
 * with every folder tried, comma-separated.
 */
#include <algorithm>

#include "patchtool/path_text.h"
#include "patchtool/tool.h"

namespace nivar::patchtool {
namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::string FindFileIgnoringCase(FileSystem& fs, const std::string& folder, std::string_view name) {
  std::vector<std::string> entries = fs.ListFolder(folder);
  // Several spellings of one name: the exact one, else the first in byte order, the same on
  // every run.
  std::sort(entries.begin(), entries.end(), [name](const std::string& a, const std::string& b) {
    // The exact spelling sorts first, the rest in byte order. For "CGPACK.pak" among "cgpack.pak"
    // and "CGPack.pak", the second wins because uppercase bytes sort lower.
    return (a == name) != (b == name) ? a == name : a < b;
  });
  for (const std::string& entry : entries) {
    std::string path = JoinPath(folder, entry);
    // fileExists skips a folder that happens to carry the name.
    if (EqualsIgnoringAsciiCase(entry, name) && fs.fileExists(path)) return path;
  }
  // A folder that cannot be listed may still be entered.
  std::string exact = JoinPath(folder, name);
  return entries.empty() && fs.fileExists(exact) ? exact : std::string();
}

std::vector<std::string> LayoutCandidates(const std::string& exeFolder,
                                          const std::string& currentFolder) {
  std::vector<std::string> found;
  auto add = [&found](const std::string& folder) {
    if (folder.empty() || folder == ".") return;
    // Duplicates keep their first place. If the current folder is the executable's parent, the
    // list is the executable folder, its parent, then that parent's parent.
    if (std::find(found.begin(), found.end(), folder) == found.end()) found.push_back(folder);
  };
  if (!exeFolder.empty()) {
    std::string folder = CleanPath(exeFolder);
    add(folder);
    add(ParentPath(folder));
  }
  if (!currentFolder.empty()) {
    std::string folder = CleanPath(currentFolder);
    add(folder);
    add(ParentPath(folder));
  }
  return found;
}

ErrorText findLayout(FileSystem& fs, Layout* layout) {
  std::vector<std::string> candidates = LayoutCandidates(fs.ExecutableFolder(), fs.CurrentFolder());
  std::string searched;
  for (const std::string& folder : candidates) {
    std::string pak = FindFileIgnoringCase(fs, folder, "CGPACK.pak");
    std::string idx = FindFileIgnoringCase(fs, folder, "CGPACK.idx");
    if (!pak.empty() && !idx.empty()) {
      *layout = Layout{folder, pak, idx};
      return {};
    }
    if (!searched.empty()) searched += ", ";
    searched += folder;
  }
  return "在程序目录、当前目录或其父目录找不到 CGPACK.pak / CGPACK.idx\n已查找: " + searched;
}

}  // namespace nivar::patchtool
