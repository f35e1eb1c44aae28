/*
 * Implements File and FileSystem over POSIX calls. Each PosixFile owns a descriptor and its path,
 * and reads or writes at explicit offsets, retrying until the whole count has moved. The file
 * system opens, locks, creates, renames, syncs and lists files through these calls. Errors come
 * back as text naming the operation, the path and strerror's reason.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "patchtool/file_system.h"
#include "patchtool/path_text.h"

namespace nivar::patchtool {
namespace {

ErrorText SystemError(const char* operation, const std::string& path, int error) {
  // Gives "operation path: reason", with the reason taken from the error number.
  return std::string(operation) + " " + path + ": " + std::strerror(error);
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    // An fd_ of -1 means Close already ran, so the descriptor is not closed twice.
    if (fd_ >= 0) ::close(fd_);
  }

  ErrorText Size(uint64_t* size) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return SystemError("stat", path_, errno);
    *size = static_cast<uint64_t>(info.st_size);
    return {};
  }
  ErrorText ReadAt(uint64_t position, void* buffer, size_t count) override {
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      // pread leaves the shared file offset alone, so reads at different positions do not disturb
      // one another.
      ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(position));
      // A call interrupted by a signal is simply retried.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return SystemError("read", path_, errno);
      // Zero bytes before the count is filled means the file ends before position + count.
      if (got == 0) return "read " + path_ + ": unexpected EOF";
      out += got;
      count -= static_cast<size_t>(got);
      position += static_cast<uint64_t>(got);
    }
    return {};
  }
  ErrorText WriteAt(uint64_t position, const void* buffer, size_t count) override {
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
      ssize_t put = ::pwrite(fd_, in, count, static_cast<off_t>(position));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return SystemError("write", path_, errno);
      // A zero-byte write would otherwise loop forever.
      if (put == 0) return "write " + path_ + ": short write";
      in += put;
      count -= static_cast<size_t>(put);
      position += static_cast<uint64_t>(put);
    }
    return {};
  }
  ErrorText Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      return SystemError("truncate", path_, errno);
    return {};
  }
  ErrorText Sync() override {
    if (::fsync(fd_) != 0) return SystemError("sync", path_, errno);
    return {};
  }
  ErrorText Close() override {
    // fd_ is cleared before close, so the destructor cannot close it again, even when close fails.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return SystemError("close", path_, errno);
    return {};
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  ErrorText ReadAll(const std::string& path, std::vector<uint8_t>* bytes) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemError("open", path, errno);
    PosixFile file(fd, path);
    uint64_t size = 0;
    ErrorText error = file.Size(&size);
    if (!error.empty()) return error;
    // The size is taken once; a file that shrinks in the meantime shows up as unexpected EOF from
    // ReadAt.
    bytes->resize(size);
    return file.ReadAt(0, bytes->data(), bytes->size());
  }
  ErrorText OpenExclusive(const std::string& path, std::unique_ptr<File>* file) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SystemError("open", path, errno);
    // Takes an advisory exclusive lock without waiting: this fails at once if another process
    // holds a flock on the file. It only keeps out processes that also use flock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // errno is saved before close, which could overwrite it.
      int error = errno;
      ::close(fd);
      return SystemError("lock", path, error);
    }
    *file = std::make_unique<PosixFile>(fd, path);
    return {};
  }
  ErrorText Create(const std::string& path, std::unique_ptr<File>* file) override {
    // Truncates any existing file; mode 0644 is further narrowed by the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError("open", path, errno);
    *file = std::make_unique<PosixFile>(fd, path);
    return {};
  }
  ErrorText Replace(const std::string& from, const std::string& to) override {
    // The error names the source path only.
    if (::rename(from.c_str(), to.c_str()) != 0) return SystemError("rename", from, errno);
    return {};
  }
  ErrorText SyncFolderOf(const std::string& path) override {
    // Syncing the folder makes a rename or creation in it durable. For a bare file name,
    // ParentPath gives "." (the current folder).
    std::string folder = ParentPath(path);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SystemError("open", folder, errno);
    int rc = ::fsync(fd);
    // errno is captured before close, which could overwrite it.
    int error = errno;
    ::close(fd);
    if (rc != 0) return SystemError("sync", folder, error);
    return {};
  }
  ErrorText Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return SystemError("remove", path, errno);
    return {};
  }
  bool fileExists(const std::string& path) override {
    struct stat info {};
    // True for anything stat can reach (following links) that is not a folder; any stat failure
    // gives false.
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }
  std::vector<std::string> ListFolder(const std::string& folder) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A missing or unreadable folder gives the same empty list as an empty one; the names come
    // back in readdir's order.
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
  }
  std::string ExecutableFolder() override {
    std::string buffer(PATH_MAX, '\0');
    // readlink does not add a terminator. A result that fills the whole buffer may have been cut
    // off, so it is treated as failure and gives "".
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(length));
    return ParentPath(buffer);
  }
  std::string CurrentFolder() override {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    // getcwd writes a terminated string into the buffer; the buffer is shortened to it.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Created on first call; every later call gets the same object.
  static PosixFileSystem system;
  return system;
}

}  // namespace nivar::patchtool
