// Libraries loaded at run time by path, with their exports looked up by name.
#pragma once

#include <string>

namespace nivar::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary() { Close(); }
  DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
  }
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the library at `path` (closing any held before); false when it cannot be loaded, with
  // the loader's reason in `error` when given.
  bool Open(const std::string& path, std::string* error = nullptr);
  // The address of the export `name`, or nullptr.
  void* Symbol(const char* name) const;
  void Close();
  bool isOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// The folder of the running program (no trailing '/'); empty when it cannot be found.
std::string ExecutableFolder();

}  // namespace nivar::platform
