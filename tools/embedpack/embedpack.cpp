// nivar-embedpack --dir <folder> --out <file>
// Packs every file under <folder> (relative paths with "/", sorted by byte order so the output
// is reproducible) at the highest zlib level.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/pack_format.h"
#include "patchtool/embedded_pack.h"
#include "patchtool/pack_writer.h"

namespace {

namespace fs = std::filesystem;
using nivar::patchtool::PackSource;

// Returns 1 so that main can pass it straight back as the exit status.
int Fail(const std::string& text) {
  std::fprintf(stderr, "nivar-embedpack: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string out;
  // Options are read in pairs. A trailing unpaired argument and unknown options are ignored, and a
  // repeated option keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--dir") folder = argv[i + 1];
    if (option == "--out") out = argv[i + 1];
  }
  if (folder.empty() || out.empty())
    return Fail("usage: nivar-embedpack --dir <folder> --out <file>");

  std::vector<std::string> names;
  std::error_code error;
  // The error_code form reports an unreadable folder instead of throwing, and the loop stops at
  // the first error.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  if (error) return Fail("cannot read " + folder + ": " + error.message());
  std::sort(names.begin(), names.end());

  std::vector<PackSource> sources;
  std::map<std::string, std::string> byBaseName;
  for (const std::string& name : names) {
    std::string base = nivar::patchtool::BaseName(name);
    // The tool keys pictures by base name without regard to case: two would silently merge.
    auto [it, added] = byBaseName.emplace(nivar::patchtool::FoldName(base), name);
    if (!added) return Fail("\"" + name + "\" and \"" + it->second + "\" have the same name");
    // Warnings are printed, but the file is still packed.
    if (!nivar::patchtool::IsPictureName(base)) {
      std::fprintf(stderr, "nivar-embedpack: warning: %s is not a picture; the tool skips it\n",
                   name.c_str());
    }
    if (base.size() > nivar::archive::kEntryNameMax) {
      std::fprintf(stderr, "nivar-embedpack: warning: %s is longer than an index name\n",
                   name.c_str());
    }
    std::ifstream file(fs::path(folder) / name, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // Reading to the end sets both eofbit and failbit, so only a failure before the end counts as
    // an error.
    if (!file.eof() && file.fail()) return Fail("cannot read " + name);
    sources.push_back(PackSource{name, std::move(data)});
  }

  std::vector<uint8_t> blob;
  // 9 is the zlib level, and an empty string means the pack was written.
  std::string problem = nivar::patchtool::WritePack(sources, 9, &blob);
  if (!problem.empty()) return Fail(problem);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  // The flush result shows whether the stream wrote everything without error.
  if (!file.flush()) return Fail("cannot write " + out);
  return 0;
}
