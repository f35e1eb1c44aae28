/*
 * Gives each test a fresh folder made by mkdtemp under the system temp folder and deleted
 * recursively when the TempDir dies, plus a guard that switches the process's current folder and
 * switches back on destruction. Both destructors pass an error_code, so a failed cleanup is
 * dropped rather than thrown from a destructor.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nivar::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "nivar-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why it is handed the string's own writable
  // buffer.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedChdir::ScopedChdir(const std::string& path) : previous_(std::filesystem::current_path()) {
  // This throws when the folder cannot be entered, and the destructor then does not run.
  std::filesystem::current_path(path);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A missing or unreadable file gives an empty string, the same as an empty file.
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

}  // namespace nivar::testing
