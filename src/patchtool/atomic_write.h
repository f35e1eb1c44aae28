// Replacing a whole file so that readers see the old or the new bytes, never a mix.
#pragma once

#include <span>
#include <string>

#include "patchtool/error_text.h"
#include "patchtool/file_system.h"

namespace nivar::patchtool {

struct AtomicWriteError {
  ErrorText text;
  bool replacing = false;  // the new bytes were complete; moving them into place failed
};

// Writes `bytes` to `tempPath`, makes them durable, then moves them over `path`. On failure the
// old file stays as it was and the temp file is removed.
AtomicWriteError WriteFileAtomic(FileSystem& fs, const std::string& path,
                                 const std::string& tempPath, std::span<const uint8_t> bytes);

}  // namespace nivar::patchtool
