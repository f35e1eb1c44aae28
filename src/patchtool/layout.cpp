#include <algorithm>

#include "patchtool/path_text.h"
#include "patchtool/tool.h"

namespace nivar::patchtool {

std::vector<std::string> LayoutCandidates(const std::string& exeFolder,
                                          const std::string& currentFolder) {
  std::vector<std::string> found;
  auto add = [&found](const std::string& folder) {
    if (folder.empty() || folder == ".") return;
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
    std::string pak = JoinPath(folder, "CGPACK.pak");
    std::string idx = JoinPath(folder, "CGPACK.idx");
    if (fs.fileExists(pak) && fs.fileExists(idx)) {
      *layout = Layout{folder, pak, idx};
      return {};
    }
    if (!searched.empty()) searched += ", ";
    searched += folder;
  }
  return "在程序目录、当前目录或其父目录找不到 CGPACK.pak / CGPACK.idx\n已查找: " + searched;
}

}  // namespace nivar::patchtool
