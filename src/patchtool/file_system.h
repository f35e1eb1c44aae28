// The file operations the tool needs, behind one seam: the real system on Linux and Windows, and
// a failing one in tests. Paths are UTF-8. Every error is "<operation> <path>: <system text>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "patchtool/error_text.h"

namespace nivar::patchtool {

class File {
 public:
  virtual ~File() = default;
  virtual ErrorText Size(uint64_t* size) = 0;
  // Reads exactly `count` bytes; fewer is an error.
  virtual ErrorText ReadAt(uint64_t position, void* buffer, size_t count) = 0;
  virtual ErrorText WriteAt(uint64_t position, const void* buffer, size_t count) = 0;
  virtual ErrorText Truncate(uint64_t size) = 0;
  // Makes written data durable.
  virtual ErrorText Sync() = 0;
  virtual ErrorText Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual ErrorText ReadAll(const std::string& path, std::vector<uint8_t>* bytes) = 0;
  // Opens for reading and writing, held exclusively: fails while another program has it open
  // (the game holds its packs shared).
  virtual ErrorText OpenExclusive(const std::string& path, std::unique_ptr<File>* file) = 0;
  // Creates or empties a file for writing (mode rw-r--r-- where modes exist).
  virtual ErrorText Create(const std::string& path, std::unique_ptr<File>* file) = 0;
  // Moves `from` over `to` in one step; `to` is never removed first.
  virtual ErrorText Replace(const std::string& from, const std::string& to) = 0;
  // Makes renames in the folder holding `path` durable.
  virtual ErrorText SyncFolderOf(const std::string& path) = 0;
  virtual ErrorText Remove(const std::string& path) = 0;
  // An existing path that is not a folder.
  virtual bool fileExists(const std::string& path) = 0;
  // The names of the entries in `folder`, as stored; empty when it cannot be read.
  virtual std::vector<std::string> ListFolder(const std::string& folder) = 0;
  // The folder of the running executable and the current folder; empty when unknown.
  virtual std::string ExecutableFolder() = 0;
  virtual std::string CurrentFolder() = 0;
};

// The operating system's files.
FileSystem& SystemFileSystem();

}  // namespace nivar::patchtool
