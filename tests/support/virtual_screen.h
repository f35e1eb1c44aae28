// A virtual X server for tests that open real windows where no display is in use.
#pragma once

#include <sys/types.h>

namespace nivar::testing {

inline constexpr const char* kXvfb = "/usr/bin/Xvfb";

// Starts Xvfb on a free display number and points DISPLAY at it for the object's life.
class VirtualScreen {
 public:
  bool Start(int width, int height);
  ~VirtualScreen();

 private:
  pid_t pid_ = -1;
};

}  // namespace nivar::testing
