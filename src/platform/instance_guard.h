// One engine per user and title: an exclusive lock on a file named after the title, held until
// the process ends.
#pragma once

#include <string>

namespace nivar::platform {

// The lock file for `title` in $XDG_RUNTIME_DIR (else /tmp).
std::string InstanceLockPath(const std::string& title);

// True when this process now holds the guard; false when another holder exists or the lock file
// cannot be made. The lock is released only by the process ending.
bool AcquireInstanceGuard(const std::string& title);

}  // namespace nivar::platform
