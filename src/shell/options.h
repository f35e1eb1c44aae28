// The command line: `nivar [GAME_DIR] [options]`. The options serve automation; none changes how
// a game behaves.
#pragma once

#include <cstdint>
#include <string>

namespace nivar {

struct Options {
  std::string gameDir;       // becomes the current folder; empty: stay where started
  bool headless = false;     // also chosen when there is no display
  std::string dumpFrames;    // each presented frame that changed, as numbered PNG files
  std::string inputFile;     // scripted input (platform/input_script.h)
  int64_t quitAfterMs = -1;  // close the window as a user would after this long
  bool help = false;
};

// False with a reason for a malformed command line.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

extern const char kUsage[];

}  // namespace nivar
