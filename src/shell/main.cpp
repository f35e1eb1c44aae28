// nivar: plays the game in the given folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/sdl/sdl_message_box.h"
#include "shell/options.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  nivar::Options options;
  std::string error;
  if (!nivar::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "nivar: %s\n\n%s", error.c_str(), nivar::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(nivar::kUsage, stdout);
    return 0;
  }
  // Paths on the command line are meant from where the program was started, not from the game.
  for (std::string* path : {&options.dumpFrames, &options.inputFile}) {
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();
  }
  if (!options.gameDir.empty() && !nivar::platform::ChangeDirectory(options.gameDir)) {
    std::fprintf(stderr, "nivar: cannot enter the game folder %s\n", options.gameDir.c_str());
    return 2;
  }

  // The game runs in its own folder: NIVAR.INI, loose files and logs are found there.
  bool windowed = !options.headless && nivar::platform::DisplayAvailable();
  std::unique_ptr<nivar::platform::Display> display =
      windowed ? nivar::platform::MakeSdlDisplay() : nivar::platform::MakeHeadlessDisplay();
  if (windowed) {
    nivar::platform::SetMessageBoxes(&nivar::platform::SdlMessageBoxBackend());
  } else {
    // Without a window there is nobody to listen: sound is mixed at its pace and dropped, unless
    // the caller chose an audio driver (SDL's disk driver records it, for instance).
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  nivar::ShellState& shell = nivar::Shell();
  shell.display = display.get();
  shell.headless = !windowed;
  shell.dumpFolder = options.dumpFrames;
  int code = nivar::RunEngine(options);
  // Threads that did not end in time may still run; leaving at once is what stops them.
  std::fflush(nullptr);
  std::_Exit(code);
}
