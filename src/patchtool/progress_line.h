// How far a long apply or revert has got, as one line on the terminal redrawn in place. Short runs
// and output that is no terminal get nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nivar::patchtool {

// A run shorter than this shows no line at all.
inline constexpr uint64_t kProgressDelayMs = 1000;

// "\r<what> <done> / <total>", the count padded to the width of the total so that each redraw
// covers the last one.
std::string ProgressText(std::string_view what, int done, int total);

class ProgressLine {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds
  using Write = std::function<void(const std::string&)>;

  // The run starts now; `terminal` tells whether the output is one.
  ProgressLine(bool terminal, Clock now, Write write, std::string what);
  // Ends the line, also when the run is left through an exception.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line with the new count once the run has taken kProgressDelayMs.
  void Update(int done, int total);
  // Ends a line that was shown with a line end, so what follows starts on a line of its own.
  void Finish();

 private:
  bool terminal_;
  Clock now_;
  Write write_;
  std::string what_;
  uint64_t start_;
  std::string shown_;
};

// Milliseconds of a clock that never goes back.
uint64_t SteadyMilliseconds();

}  // namespace nivar::patchtool
