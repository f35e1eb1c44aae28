/*
 * Shows a progress count on one terminal line, each redraw starting with a carriage return.
 * Nothing is drawn until kProgressDelayMs into the run, and a redraw happens only when the text
 * changes. Finish, which the destructor also runs, ends a shown line with a line end. The clock
 * and the writer are passed in.
 */
#include "patchtool/progress_line.h"

#include <chrono>
#include <utility>

namespace nivar::patchtool {

std::string ProgressText(std::string_view what, int done, int total) {
  std::string count = std::to_string(done);
  std::string all = std::to_string(total);
  // Example: done 7 of 120 pads to "  7", so "\rX   7 / 120" has the width of "\rX 120 / 120".
  if (count.size() < all.size()) count.insert(0, all.size() - count.size(), ' ');
  return "\r" + std::string(what) + " " + count + " / " + all;
}

ProgressLine::ProgressLine(bool terminal, Clock now, Write write, std::string what)
    : terminal_(terminal),
      now_(std::move(now)),
      write_(std::move(write)),
      what_(std::move(what)),
      start_(terminal_ ? now_() : 0) {}

ProgressLine::~ProgressLine() {
  Finish();
}

void ProgressLine::Update(int done, int total) {
  // Unsigned subtraction, kept from wrapping by a clock that never goes back.
  if (!terminal_ || now_() - start_ < kProgressDelayMs) return;
  std::string text = ProgressText(what_, done, total);
  if (text == shown_) return;
  write_(text);
  shown_ = std::move(text);
}

void ProgressLine::Finish() {
  // With nothing shown there is nothing to end: short runs write nothing, and a second call writes
  // no second line end.
  if (shown_.empty()) return;
  write_("\n");
  shown_.clear();
}

uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace nivar::patchtool
