/*
 * Wraps the system FileSystem so that chosen operations first call Fails, which moves one call
 * counter kept in FaultyFileSystem; the call whose number equals failAt returns kInjected instead
 * of acting. Files from OpenExclusive and Create are wrapped in FaultyFile, which holds a
 * reference back to the system object, so reads, writes, syncs and closes on them share the same
 * count. fileExists, ListFolder and the two folder queries pass straight through and are not
 * counted. A FaultyFile must not outlive the FaultyFileSystem that made it.
 */
#include "faulty_file_system.h"

namespace nivar::patchtool::testing {
namespace {

// Returned in place of every failed operation's real result.
const ErrorText kInjected = "injected failure";

class FaultyFile final : public File {
 public:
  FaultyFile(FaultyFileSystem& fs, std::unique_ptr<File> real) : fs_(fs), real_(std::move(real)) {}

  ErrorText Size(uint64_t* size) override {
    return fs_.Fails("size") ? kInjected : real_->Size(size);
  }
  ErrorText ReadAt(uint64_t position, void* buffer, size_t count) override {
    return fs_.Fails("read") ? kInjected : real_->ReadAt(position, buffer, count);
  }
  ErrorText WriteAt(uint64_t position, const void* buffer, size_t count) override {
    // A failed write still writes the first count / 2 bytes (3 of 7, say), so callers face a torn
    // write rather than a clean refusal; the real call's result is dropped.
    if (!fs_.Fails("write")) return real_->WriteAt(position, buffer, count);
    real_->WriteAt(position, buffer, count / 2);
    return kInjected;
  }
  ErrorText Truncate(uint64_t size) override {
    return fs_.Fails("truncate") ? kInjected : real_->Truncate(size);
  }
  ErrorText Sync() override { return fs_.Fails("sync") ? kInjected : real_->Sync(); }
  ErrorText Close() override {
    // The real file is always closed first, so an injected close failure leaves no handle open;
    // the injected error then replaces the real one.
    ErrorText error = real_->Close();
    return fs_.Fails("close") ? kInjected : error;
  }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<File> real_;
};

}  // namespace

bool FaultyFileSystem::Fails(const std::string& operation) {
  // Every call increments the counter, so exactly one call can fail; later calls pass through
  // while triggered_ stays true.
  if (++calls_ != failAt_) return false;
  triggered_ = true;
  failed_ = operation;
  return true;
}

ErrorText FaultyFileSystem::ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
  return Fails("read all") ? kInjected : real_.ReadAll(path, bytes);
}

ErrorText FaultyFileSystem::OpenExclusive(const std::string& path, std::unique_ptr<File>* file) {
  if (Fails("open")) return kInjected;
  std::unique_ptr<File> real;
  ErrorText error = real_.OpenExclusive(path, &real);
  // Only a successful open is wrapped; on error the output pointer is left as it was.
  if (error.empty()) *file = std::make_unique<FaultyFile>(*this, std::move(real));
  return error;
}

ErrorText FaultyFileSystem::Create(const std::string& path, std::unique_ptr<File>* file) {
  if (Fails("create")) return kInjected;
  std::unique_ptr<File> real;
  ErrorText error = real_.Create(path, &real);
  if (error.empty()) *file = std::make_unique<FaultyFile>(*this, std::move(real));
  return error;
}

ErrorText FaultyFileSystem::Replace(const std::string& from, const std::string& to) {
  return Fails("rename") ? kInjected : real_.Replace(from, to);
}

ErrorText FaultyFileSystem::SyncFolderOf(const std::string& path) {
  return Fails("sync folder") ? kInjected : real_.SyncFolderOf(path);
}

ErrorText FaultyFileSystem::Remove(const std::string& path) {
  return Fails("remove") ? kInjected : real_.Remove(path);
}

// Not counted: lookups never fail in this wrapper.
bool FaultyFileSystem::fileExists(const std::string& path) {
  return real_.fileExists(path);
}
std::vector<std::string> FaultyFileSystem::ListFolder(const std::string& folder) {
  return real_.ListFolder(folder);
}
std::string FaultyFileSystem::ExecutableFolder() {
  return real_.ExecutableFolder();
}
std::string FaultyFileSystem::CurrentFolder() {
  return real_.CurrentFolder();
}

}  // namespace nivar::patchtool::testing
