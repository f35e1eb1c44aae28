/*
 * Implements File and FileSystem over the Win32 file calls. Paths arrive as UTF-8 and go to the
 * wide-character calls. Each Win32File owns a handle, and reads and writes go by explicit offset
 * in pieces of at most kMaxTransfer. Errors are text naming the operation, the path and the
 * system's message for the code.
 */
#include <windows.h>

#include "patchtool/file_system.h"
#include "patchtool/path_text.h"
#include "patchtool/wide_text.h"

namespace nivar::patchtool {
namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxTransfer = 1u << 30;

ErrorText SystemError(const char* operation, const std::string& path, DWORD code) {
  wchar_t* text = nullptr;
  // With the allocate flag, FormatMessageW stores a pointer to text it allocated; it is freed with
  // LocalFree below.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message =
      length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
  if (text) LocalFree(text);
  // Trailing line breaks and spaces are trimmed so the error stays on one line.
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return std::string(operation) + " " + path + ": " + ToUtf8(message);
}

OVERLAPPED At(uint64_t position) {
  OVERLAPPED overlapped{};
  // Splits the 64-bit offset into the two halves OVERLAPPED carries. Example: 0x100000010 gives
  // Offset 0x10 and OffsetHigh 1.
  overlapped.Offset = static_cast<DWORD>(position);
  overlapped.OffsetHigh = static_cast<DWORD>(position >> 32);
  return overlapped;
}

class Win32File final : public File {
 public:
  Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  ErrorText Size(uint64_t* size) override {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(handle_, &value)) return SystemError("stat", path_, GetLastError());
    *size = static_cast<uint64_t>(value.QuadPart);
    return {};
  }
  ErrorText ReadAt(uint64_t position, void* buffer, size_t count) override {
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      OVERLAPPED overlapped = At(position);
      DWORD got = 0;
      // Example: 3 GiB moves as three pieces of 1 GiB.
      DWORD step = static_cast<DWORD>(count < kMaxTransfer ? count : kMaxTransfer);
      if (!ReadFile(handle_, out, step, &got, &overlapped)) {
        DWORD code = GetLastError();
        // A read at or past the end gives the same text as on POSIX.
        if (code == ERROR_HANDLE_EOF) return "read " + path_ + ": unexpected EOF";
        return SystemError("read", path_, code);
      }
      if (got == 0) return "read " + path_ + ": unexpected EOF";
      out += got;
      count -= got;
      position += got;
    }
    return {};
  }
  ErrorText WriteAt(uint64_t position, const void* buffer, size_t count) override {
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
      OVERLAPPED overlapped = At(position);
      DWORD put = 0;
      DWORD step = static_cast<DWORD>(count < kMaxTransfer ? count : kMaxTransfer);
      if (!WriteFile(handle_, in, step, &put, &overlapped))
        return SystemError("write", path_, GetLastError());
      // A zero-byte write would otherwise loop forever.
      if (put == 0) return "write " + path_ + ": short write";
      in += put;
      count -= put;
      position += put;
    }
    return {};
  }
  ErrorText Truncate(uint64_t size) override {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    // Sets the end where the file pointer is placed, growing or shrinking the file. Reads and
    // writes here give their own offsets, so moving the pointer does not affect them.
    if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      return SystemError("truncate", path_, GetLastError());
    }
    return {};
  }
  ErrorText Sync() override {
    if (!FlushFileBuffers(handle_)) return SystemError("sync", path_, GetLastError());
    return {};
  }
  ErrorText Close() override {
    HANDLE handle = handle_;
    // Cleared before closing, so the destructor cannot close the handle again, even when
    // CloseHandle fails.
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) return SystemError("close", path_, GetLastError());
    return {};
  }

 private:
  HANDLE handle_;
  std::string path_;
};

ErrorText OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                   std::unique_ptr<File>* file) {
  HANDLE handle = CreateFileW(ToWide(path).c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return SystemError("open", path, GetLastError());
  *file = std::make_unique<Win32File>(handle, path);
  return {};
}

class Win32FileSystem final : public FileSystem {
 public:
  ErrorText ReadAll(const std::string& path, std::vector<uint8_t>* bytes) override {
    std::unique_ptr<File> file;
    ErrorText error =
        OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, &file);
    uint64_t size = 0;
    // Size is asked only after a successful open, since file is null otherwise.
    if (error.empty()) error = file->Size(&size);
    if (!error.empty()) return error;
    bytes->resize(size);
    return file->ReadAt(0, bytes->data(), bytes->size());
  }
  ErrorText OpenExclusive(const std::string& path, std::unique_ptr<File>* file) override {
    // No sharing: fails while the game has the pack open, and keeps it out while we work.
    return OpenFile(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, file);
  }
  ErrorText Create(const std::string& path, std::unique_ptr<File>* file) override {
    // CREATE_ALWAYS empties an existing file; nothing is shared while it is open.
    return OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS, file);
  }
  ErrorText Replace(const std::string& from, const std::string& to) override {
    if (!MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return SystemError("rename", from, GetLastError());
    }
    return {};
  }
  ErrorText SyncFolderOf(const std::string&) override {
    // MOVEFILE_WRITE_THROUGH already waited for the rename to reach the disk.
    return {};
  }
  ErrorText Remove(const std::string& path) override {
    if (!DeleteFileW(ToWide(path).c_str())) return SystemError("remove", path, GetLastError());
    return {};
  }
  bool fileExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
    // True for anything that exists and is not a folder; failure to read attributes gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::vector<std::string> ListFolder(const std::string& folder) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(ToWide(JoinPath(folder, "*")).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    // A missing folder gives an empty list. The first entry already sits in `found`, hence the
    // do-while.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(ToUtf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }
  std::string ExecutableFolder() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return {};
      // A length equal to the buffer size means the path was cut off, so the loop retries with
      // twice the room.
      if (length < buffer.size()) {
        buffer.resize(length);
        return ParentPath(ToUtf8(buffer));
      }
      // Sizes go 260, 520, ... up to 33280, past the 32768-character path limit, and then give "".
      if (buffer.size() >= 32768) return {};
      buffer.resize(buffer.size() * 2);
    }
  }
  std::string CurrentFolder() override {
    // Asked with no buffer, the call returns the size needed including the terminator. Filled, it
    // returns the length without it.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring buffer(length, L'\0');
    length = GetCurrentDirectoryW(length, buffer.data());
    // If the folder changed between the calls and now needs more room, the result is "".
    if (length == 0 || length >= buffer.size()) return {};
    buffer.resize(length);
    return ToUtf8(buffer);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Created on first call; every later call gets the same object.
  static Win32FileSystem system;
  return system;
}

}  // namespace nivar::patchtool
