/*
 * Wraps the dlopen family. A DynamicLibrary owns at most one loader handle: Open replaces it,
 * Symbol reads it, and Close or the destructor releases it. Moves hand the handle over and leave
 * the source empty. ExecutableFolder reads the running program's path from /proc/self/exe and
 * drops the last component.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

namespace nivar::platform {

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // Our own handle is released before we take the other's, so no loaded library is left without
    // an owner.
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

bool DynamicLibrary::Open(const std::string& path, std::string* error) {
  Close();
  // A path without '/' would make the loader search the system folders; keep it to the file.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every symbol at load, so a missing dependency makes Open fail here rather
  // than at a later call.
  handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_ && error) {
    const char* reason = ::dlerror();
    *error = reason ? reason : "";
  }
  return handle_ != nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

void DynamicLibrary::Close() {
  if (handle_) ::dlclose(std::exchange(handle_, nullptr));
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // A result that fills the whole buffer may have been cut short, so it fails just as an error
  // does.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace nivar::platform
