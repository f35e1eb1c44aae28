// patchtool_e2e_runner --list [--portable]
// patchtool_e2e_runner <case> <empty folder> <command that starts the tool...>
// Runs one end-to-end case with any build of the tool (the Windows one through wine) and leaves
// the files it made in the folder, so that two builds' results can be compared byte for byte.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "e2e_cases.h"

int main(int argc, char** argv) {
  using nivar::patchtool::testing::EndToEndCases;
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    bool portable = argc >= 3 && std::strcmp(argv[2], "--portable") == 0;
    for (const auto& c : EndToEndCases()) {
      if (!portable || !c.needsLinux) std::printf("%s\n", c.name);
    }
    return 0;
  }
  if (argc < 4) {
    std::fprintf(
        stderr, "usage: patchtool_e2e_runner --list [--portable] | <case> <folder> <command...>\n");
    return 2;
  }
  for (const auto& c : EndToEndCases()) {
    if (c.name != std::string(argv[1])) continue;
    nivar::patchtool::testing::CaseContext context{argv[2], {argv + 3, argv + argc}, {}};
    try {
      c.run(context);
    } catch (const std::exception& error) {
      context.failures.push_back(std::string("stopped: ") + error.what());
    }
    for (const std::string& failure : context.failures)
      std::printf("%s: %s\n", c.name, failure.c_str());
    return context.failures.empty() ? 0 : 1;
  }
  std::fprintf(stderr, "no case %s\n", argv[1]);
  return 2;
}
