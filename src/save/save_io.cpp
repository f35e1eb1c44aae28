/*
 * Implements the save-file seam on POSIX calls, plus the atomic replace built on top of it.
 * PosixFileSystem hands out PosixFile objects from Create, and the caller then writes, syncs and
 * closes each one. SaveFiles returns whatever layer SetSaveFiles installed through an atomic
 * pointer, and falls back to the system instance. ReplaceFileAtomically drives any layer through
 * create, write, sync, close, rename and folder sync, so a test layer sees the same call order as
 * the real one.
 */
#include "save/save_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace nivar::save {
namespace {

// errno is read when this is called, so it must follow the failing call directly, before close or
// anything else that may change errno.
std::string Failed(const char* operation, const std::string& path) {
  return std::string(operation) + " " + path + ": " + std::strerror(errno);
}

class PosixFile final : public SaveFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // This loops because write may store fewer bytes than asked: a 10-byte write that returns 6 is
  // retried with the last 4. EINTR is retried. A 0 return makes no progress, so it is reported as
  // ENOSPC rather than with whatever errno held before.
  std::string Write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return Failed("write", path_);
      }
      done += static_cast<size_t>(n);
    }
    return {};
  }

  std::string Sync() override { return ::fsync(fd_) == 0 ? std::string() : Failed("fsync", path_); }

  // The descriptor is marked closed before close is called, so the destructor never closes it a
  // second time, even when close fails.
  std::string Close() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::string() : Failed("close", path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public SaveFileSystem {
 public:
  std::string ReadAll(const std::string& path, std::vector<uint8_t>* bytes,
                      bool* missing) override {
    *missing = false;
    bytes->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *missing = errno == ENOENT;
      return Failed("open", path);
    }
    uint8_t buffer[65536];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The message is built before close so that close cannot overwrite errno.
        std::string error = Failed("read", path);
        ::close(fd);
        return error;
      }
      if (n == 0) break;
      bytes->insert(bytes->end(), buffer, buffer + n);
    }
    ::close(fd);
    return {};
  }

  std::string Create(const std::string& path, std::unique_ptr<SaveFile>* file) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failed("create", path);
    *file = std::make_unique<PosixFile>(fd, path);
    return {};
  }

  std::string Replace(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : Failed("rename", from);
  }

  std::string SyncFolderOf(const std::string& path) override {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so the current folder is synced instead.
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed("open", folder.string());
    std::string error = ::fsync(fd) == 0 ? std::string() : Failed("fsync", folder.string());
    ::close(fd);
    return error;
  }

  std::string Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? std::string() : Failed("remove", path);
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  void MakeFolders(const std::string& path) override {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
  }
};

std::atomic<SaveFileSystem*> g_files{nullptr};

}  // namespace

SaveFileSystem& SystemSaveFiles() {
  // The instance is allocated once and never deleted, so every reference returned here stays valid
  // for the rest of the process.
  static PosixFileSystem* const files = new PosixFileSystem();
  return *files;
}

SaveFileSystem& SaveFiles() {
  SaveFileSystem* files = g_files.load();
  return files != nullptr ? *files : SystemSaveFiles();
}

void SetSaveFiles(SaveFileSystem* files) {
  g_files.store(files);
}

std::string ReplaceFileAtomically(SaveFileSystem& fs, const std::string& path,
                                  std::span<const uint8_t> bytes) {
  const std::string temp = path + ".tmp";
  std::unique_ptr<SaveFile> file;
  std::string error = fs.Create(temp, &file);
  if (!error.empty()) return error;
  error = file->Write(bytes);
  if (error.empty()) error = file->Sync();
  // Closed whatever happened, so the temp file can go.
  const std::string closed = file->Close();
  if (error.empty()) error = closed;
  // The rename comes only after the data was synced and closed, so `path` is only ever replaced by
  // a complete file.
  if (error.empty()) error = fs.Replace(temp, path);
  if (!error.empty()) {
    // Remove's own error is dropped, so the caller gets the first failure.
    fs.Remove(temp);
    return error;
  }
  return fs.SyncFolderOf(path);
}

}  // namespace nivar::save
