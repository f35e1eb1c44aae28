/*
 * Shared helpers of the pack tool's commands: error and warning output on stderr, mapping a pack
 * argument to its two files, whole-file reading and writing, and conversion of GBK entry names
 * into UTF-8 for display.
 */
#include "pack_tool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/encoding.h"
#include "platform/paths.h"

namespace nivar::packtool {

int Fail(int code, const std::string& text) {
  std::fprintf(stderr, "nivar-pack: %s\n", text.c_str());
  return code;
}

void Warn(const std::string& text) {
  std::fprintf(stderr, "nivar-pack: warning: %s\n", text.c_str());
}

PackPaths PackPathsFor(std::string_view argument) {
  std::string base(argument);
  // Only an argument longer than the extension is trimmed, so "data/sys.PAK" becomes base
  // "data/sys" (the comparison ignores case) and yields "data/sys.idx" and "data/sys.pak". A bare
  // ".idx" is kept whole as the base.
  if (base.size() > 4) {
    std::string_view extension = std::string_view(base).substr(base.size() - 4);
    if (platform::EqualsIgnoreCase(extension, ".idx") ||
        platform::EqualsIgnoreCase(extension, ".pak")) {
      base.resize(base.size() - 4);
    }
  }
  return {base + ".idx", base + ".pak"};
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // Directories and other non-regular paths are rejected even when they can be opened. An empty
  // file yields an empty string and true, because a read of zero bytes leaves the stream good.
  if (!in || !std::filesystem::is_regular_file(path, ec)) return false;
  bytes->assign(static_cast<size_t>(std::filesystem::file_size(path, ec)), '\0');
  // The buffer is sized from the file's reported size, so the read fails and returns false if the
  // file delivers fewer bytes than that.
  return static_cast<bool>(in.read(bytes->data(), static_cast<std::streamsize>(bytes->size())));
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check means a failure to open, to write or to flush on close all show up in
  // `fail()`.
  out.close();
  return !out.fail();
}

std::string ShownName(std::string_view name) {
  return platform::GbkToUtf8(name);
}

}  // namespace nivar::packtool
