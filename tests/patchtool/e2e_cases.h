// End-to-end cases of the patch tool on games we build. The Linux tests run them on the Linux
// build; the Windows script runs the same cases on the Windows build and compares the files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "process.h"

namespace nivar::patchtool::testing {

struct CaseContext {
  std::string root;                  // an empty folder of the case's own
  std::vector<std::string> command;  // how to start the tool: the program, or a runner and it
  std::vector<std::string> failures;

  ProcessResult Run(const std::vector<std::string>& arguments, const std::string& folder) const;
  void Expect(bool ok, const std::string& what);
};

struct EndToEndCase {
  const char* name;
  bool needsLinux;  // holds a Linux file lock or relies on the terminal prompt
  void (*run)(CaseContext& context);
};

// The case's name and where it runs, for test listings.
void PrintTo(const EndToEndCase& c, std::ostream* out);

const std::vector<EndToEndCase>& EndToEndCases();

}  // namespace nivar::patchtool::testing
