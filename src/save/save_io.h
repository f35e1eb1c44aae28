// The file operations saves need, behind one seam: the system's files in the engine, a failing
// layer in tests. Paths are UTF-8. Every error is "<operation> <path>: <system text>".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace nivar::save {

class SaveFile {
 public:
  virtual ~SaveFile() = default;
  // Writes every byte; fewer is an error.
  virtual std::string Write(std::span<const uint8_t> bytes) = 0;
  // Makes the written bytes durable.
  virtual std::string Sync() = 0;
  virtual std::string Close() = 0;
};

class SaveFileSystem {
 public:
  virtual ~SaveFileSystem() = default;
  // `missing` tells an absent file from one that cannot be read.
  virtual std::string ReadAll(const std::string& path, std::vector<uint8_t>* bytes,
                              bool* missing) = 0;
  // Creates or empties a file for writing.
  virtual std::string Create(const std::string& path, std::unique_ptr<SaveFile>* file) = 0;
  // Moves `from` over `to` in one step; `to` is never removed first.
  virtual std::string Replace(const std::string& from, const std::string& to) = 0;
  // Makes renames in the folder holding `path` durable.
  virtual std::string SyncFolderOf(const std::string& path) = 0;
  virtual std::string Remove(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Creates the folder and its parents; failures are ignored (it may exist).
  virtual void MakeFolders(const std::string& path) = 0;
};

// The operating system's files.
SaveFileSystem& SystemSaveFiles();
// The layer saves use: the system's unless a test installed another (nullptr: back to it).
SaveFileSystem& SaveFiles();
void SetSaveFiles(SaveFileSystem* files);

// Writes `bytes` to "<path>.tmp", makes them durable, moves them over `path` and makes the move
// durable. On failure the old file stays whole and the temp file is removed; the error is
// returned.
std::string ReplaceFileAtomically(SaveFileSystem& fs, const std::string& path,
                                  std::span<const uint8_t> bytes);

}  // namespace nivar::save
