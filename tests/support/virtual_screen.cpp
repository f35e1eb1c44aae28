/*
 * Start looks for a free X display number from 90 to 109, treating one as taken when its socket or
 * lock file exists. It forks Xvfb on the first free one and waits up to 100 polls of 50 ms, about
 * 5 s, for the socket before setting DISPLAY. The child's pid stays in pid_ until the destructor
 * sends SIGTERM and reaps it.
 */
#include "support/virtual_screen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace nivar::testing {

bool VirtualScreen::Start(int width, int height) {
  for (int n = 90; n < 110; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(socket) ||
        std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    const std::string name = ":" + std::to_string(n);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      execl(kXvfb, kXvfb, name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // pid_ is kept on this failure, so the destructor still stops the Xvfb that was started.
    if (!std::filesystem::exists(socket)) return false;
    // Set in this process, so programs started later, for instance through RunProcess, inherit the
    // display.
    setenv("DISPLAY", name.c_str(), 1);
    return true;
  }
  return false;
}

VirtualScreen::~VirtualScreen() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace nivar::testing
