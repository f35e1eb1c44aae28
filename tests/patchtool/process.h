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

// Runs `command` in `folder` on a terminal of its own, typing `input`; `out` is all the terminal
// showed.
ProcessResult RunOnTerminal(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input);

}  // namespace nivar::patchtool::testing
