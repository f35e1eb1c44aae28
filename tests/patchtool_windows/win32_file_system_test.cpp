/*
 * Checks the Windows file system behind SystemFileSystem in a real temporary folder whose name is
 * Chinese, so every path goes through ToWide and ToUtf8. The tests cover exclusive opens that fail
 * while another handle is open and that shut out other reads, replacing a file through a temporary
 * one, reads, writes and truncation beyond 4 GiB, and error text that begins with the operation
 * and the path. Folder creates the directory, remembers each file path it hands out, and deletes
 * those files and then the directory.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "patchtool/atomic_write.h"
#include "patchtool/file_system.h"
#include "patchtool/path_text.h"
#include "patchtool/wide_text.h"

namespace nivar::patchtool {
namespace {

// A fresh folder with a Chinese name under the temp folder, removed afterwards.
class Folder {
 public:
  Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id and tick count keep repeated or parallel runs from landing in the same
    // folder.
    path_ = JoinPath(ToUtf8(temp), "游戏 测试 " + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(GetTickCount64()));
    CreateDirectoryW(ToWide(path_).c_str(), nullptr);
  }
  ~Folder() {
    // Only paths handed out by File() are deleted; RemoveDirectoryW fails on a folder that is not
    // empty, so any other file left behind keeps the folder in place.
    for (const std::string& name : made_) DeleteFileW(ToWide(name).c_str());
    RemoveDirectoryW(ToWide(path_).c_str());
  }
  std::string File(const std::string& name) {
    made_.push_back(JoinPath(path_, name));
    return made_.back();
  }

 private:
  std::string path_;
  std::vector<std::string> made_;
};

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

void Write(FileSystem& fs, const std::string& path, const std::string& text) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.Create(path, &file), "");
  ASSERT_EQ(file->WriteAt(0, text.data(), text.size()), "");
  ASSERT_EQ(file->Close(), "");
}

TEST(Win32FileSystem, ExclusiveOpenFailsWhileAnotherHandleIsOpen) {
  Folder folder;
  FileSystem& fs = SystemFileSystem();
  std::string pak = folder.File("CGPACK.pak");
  Write(fs, pak, "data");
  // Another handle that shares only reading must make the tool's exclusive open fail.
  HANDLE game = CreateFileW(ToWide(pak).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);
  std::unique_ptr<File> file;
  EXPECT_NE(fs.OpenExclusive(pak, &file), "");
  CloseHandle(game);
  ASSERT_EQ(fs.OpenExclusive(pak, &file), "");
  std::vector<uint8_t> read;
  // While the tool's exclusive handle is open, even a ReadAll through the same file system fails.
  EXPECT_NE(fs.ReadAll(pak, &read), "") << "the tool keeps others out while it works";
}

TEST(Win32FileSystem, ReplacesAnExistingFileInOneStep) {
  Folder folder;
  FileSystem& fs = SystemFileSystem();
  std::string idx = folder.File("CGPACK.idx");
  std::string tmp = folder.File("CGPACK.idx.tmp");
  Write(fs, idx, "old index");
  ASSERT_EQ(WriteFileAtomic(fs, idx, tmp, Bytes("new index")).text, "");
  std::vector<uint8_t> read;
  ASSERT_EQ(fs.ReadAll(idx, &read), "");
  EXPECT_EQ(read, Bytes("new index"));
  // After the replace, the temporary file is gone, and fileExists is false for a name never
  // created.
  EXPECT_FALSE(fs.fileExists(tmp));
  EXPECT_TRUE(fs.fileExists(idx));
  EXPECT_FALSE(fs.fileExists(folder.File("missing")));
}

TEST(Win32FileSystem, ReadsWritesAndCutsPast4GiB) {
  Folder folder;
  FileSystem& fs = SystemFileSystem();
  std::string pak = folder.File("big.pak");
  Write(fs, pak, "");
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.OpenExclusive(pak, &file), "");
  // 10 bytes past 2^32, so the full 64-bit offset is needed; an offset cut to 32 bits would land
  // at 10.
  const uint64_t beyond = (uint64_t{1} << 32) + 10;
  ASSERT_EQ(file->WriteAt(beyond, "tail", 4), "");
  uint64_t size = 0;
  ASSERT_EQ(file->Size(&size), "");
  EXPECT_EQ(size, beyond + 4);
  char read[4] = {};
  ASSERT_EQ(file->ReadAt(beyond, read, 4), "");
  EXPECT_EQ(std::string(read, 4), "tail");
  // The file ends at beyond + 4, so four bytes from beyond + 2 would run two bytes past the end.
  EXPECT_NE(file->ReadAt(beyond + 2, read, 4), "") << "reading past the end is an error";
  ASSERT_EQ(file->Truncate(3), "");
  ASSERT_EQ(file->Size(&size), "");
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(file->Close(), "");
}

TEST(Win32FileSystem, ErrorsCarryTheSystemText) {
  std::vector<uint8_t> read;
  std::string error = SystemFileSystem().ReadAll("Z:\\no such folder\\CGPACK.idx", &read);
  // rfind at position 0 checks for a prefix; the size check then proves some system text follows
  // it.
  EXPECT_EQ(error.rfind("open Z:\\no such folder\\CGPACK.idx: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("open Z:\\no such folder\\CGPACK.idx: ").size());
}

}  // namespace
}  // namespace nivar::patchtool
