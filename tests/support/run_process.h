// Runs a built program as a separate process, for tests of whole programs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nivar::testing {

struct ProcessResult {
  int exitCode = -1;   // -1 when the program did not exit normally
  std::string output;  // stdout and stderr together
};

struct ProcessOptions {
  std::string workDir;                                   // empty: the test's own
  std::vector<std::pair<std::string, std::string>> env;  // added to the test's environment
  int timeoutSeconds = 60;
};

// `program` is a path; `args` do not include it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// The path of a program built with the project.
std::string BuiltProgram(const std::string& name);

}  // namespace nivar::testing
