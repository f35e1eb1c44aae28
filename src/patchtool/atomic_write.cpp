/*
 * Replaces a file by writing the new bytes to a temp path, syncing and closing it, renaming it
 * over the target, then syncing the folder. A failure at any step before the rename leaves the
 * target as it was.
 */
#include "patchtool/atomic_write.h"

#include <memory>

namespace nivar::patchtool {
namespace {

ErrorText WriteDurably(FileSystem& fs, const std::string& path, std::span<const uint8_t> bytes) {
  std::unique_ptr<File> file;
  ErrorText error = fs.Create(path, &file);
  if (error.empty()) error = file->WriteAt(0, bytes.data(), bytes.size());
  if (error.empty()) error = file->Sync();
  if (error.empty()) error = file->Close();
  return error;
}

}  // namespace

AtomicWriteError WriteFileAtomic(FileSystem& fs, const std::string& path,
                                 const std::string& tempPath, std::span<const uint8_t> bytes) {
  ErrorText error = WriteDurably(fs, tempPath, bytes);
  if (!error.empty()) {
    // Create may have failed before any file appeared, so removal is tried only when the temp path
    // exists.
    if (fs.fileExists(tempPath)) fs.Remove(tempPath);
    return {error, false};
  }
  error = fs.Replace(tempPath, path);
  if (!error.empty()) {
    fs.Remove(tempPath);
    return {error, true};
  }
  // The rename has already happened here, so a folder-sync failure still reports replacing as
  // true.
  error = fs.SyncFolderOf(path);
  if (!error.empty()) return {error, true};
  return {};
}

}  // namespace nivar::patchtool
