// The system's files with one operation made to fail: the k-th call (counting from 1) of any
// operation that reads, writes, syncs, renames or removes. A failing write writes half first.
#pragma once

#include "patchtool/file_system.h"

namespace nivar::patchtool::testing {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(int failAt) : failAt_(failAt) {}
  bool triggered() const { return triggered_; }
  // The operation that failed, for messages.
  const std::string& failed() const { return failed_; }
  // Counts the call; true when this one must fail.
  bool Fails(const std::string& operation);

  ErrorText ReadAll(const std::string& path, std::vector<uint8_t>* bytes) override;
  ErrorText OpenExclusive(const std::string& path, std::unique_ptr<File>* file) override;
  ErrorText Create(const std::string& path, std::unique_ptr<File>* file) override;
  ErrorText Replace(const std::string& from, const std::string& to) override;
  ErrorText SyncFolderOf(const std::string& path) override;
  ErrorText Remove(const std::string& path) override;
  bool fileExists(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& folder) override;
  std::string ExecutableFolder() override;
  std::string CurrentFolder() override;

 private:
  FileSystem& real_ = SystemFileSystem();
  int failAt_;
  int calls_ = 0;
  bool triggered_ = false;
  std::string failed_;
};

}  // namespace nivar::patchtool::testing
