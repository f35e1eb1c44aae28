// Failures travel as the text the user will read; an empty text means success.
#pragma once

#include <string>

namespace nivar::patchtool {

using ErrorText = std::string;

// "<prefix>: <cause>", the shape of every wrapped failure the tool reports.
inline ErrorText Wrap(const std::string& prefix, const ErrorText& cause) {
  return prefix + ": " + cause;
}

}  // namespace nivar::patchtool
