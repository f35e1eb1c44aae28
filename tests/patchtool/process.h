// Runs a program the way a user would, capturing what it prints.
#pragma once

#include <string>
#include <vector>

namespace nivar::patchtool::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` in `folder` with standard input from /dev/null.
ProcessResult RunProcess(const std::vector<std::string>& command, const std::string& folder);

}  // namespace nivar::patchtool::testing
