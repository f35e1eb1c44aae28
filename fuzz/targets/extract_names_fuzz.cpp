// The file names `nivar-pack extract` gives entries: a pack whose records carry the input's
// names (split at NUL bytes, cut to the record's 23 bytes) is extracted into a folder, and
// nothing may be written anywhere but as a plain file directly inside that folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/pack_file.h"
#include "archive/pack_format.h"
#include "pack/pack_tool.h"
#include "support/game_folder.h"

namespace {

using namespace nivar;
namespace fs = std::filesystem;

// Every entry below the folder: the pack's two files, the output folder and files in it.
size_t CheckTree(const fs::path& root) {
  size_t written = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root);
    const std::string top = relative.begin()->string();
    const bool link = it->is_symlink(ec);
    if (relative == "pack.idx" || relative == "pack.pak" || relative == "out") {
      if (link) __builtin_trap();
      continue;
    }
    // out/<name>: one level deep, a plain file, a real name.
    if (top != "out" || std::distance(relative.begin(), relative.end()) != 2 || link ||
        !it->is_regular_file(ec))
      __builtin_trap();
    const std::string name = relative.filename().string();
    if (name.empty() || name == "." || name == ".." || relative.is_absolute()) __builtin_trap();
    ++written;
  }
  if (ec) __builtin_trap();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::Folder();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<archive::IndexRecord> records;
  std::string packData;
  for (size_t pos = 0; pos <= input.size() && records.size() < 64;) {
    size_t end = input.find('\0', pos);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view name = input.substr(pos, end - pos);
    // Each entry holds its own name, so a mix-up shows as well.
    records.push_back(archive::MakeRecord(name, archive::kDataOffsetBias + packData.size(),
                                          static_cast<uint32_t>(name.size() + 1)));
    packData.append(name).push_back('\n');
    pos = end + 1;
  }
  testing::WriteFile(folder / "pack.idx",
                     archive::EncodeIndexFile(records, 0x51A7E, archive::DefaultIndexKey()));
  testing::WriteFile(folder / "pack.pak", packData);

  const packtool::Keys keys;
  packtool::RunExtract(keys, {folder / "pack", "-o", folder / "out"});
  if (CheckTree(folder.dir.path()) > records.size()) __builtin_trap();
  folder.Clear();
  return 0;
}
