/*
 * Builds a scripted-input text of random user events from a seeded Mersenne Twister, one event per
 * line as a millisecond time followed by a command. Run steps the time from kFirstEventMs in gaps
 * of 60 to 459 ms, and Act picks an event kind for each step. Some kinds also write a later line,
 * such as a release, a focus return or a cleared composition, so the lines are not in time order.
 * Every draw comes from the one generator in a fixed order, so adding, removing or reordering a
 * Below call changes every event after it.
 */
#include "monkey_input.h"

#include <array>
#include <random>
#include <sstream>
#include <string_view>

namespace nivar::monkey {
namespace {

// The engine's start (logo, title) is left to run before the first event.
constexpr uint32_t kFirstEventMs = 1500;

// Key names go out as written.
constexpr std::array<std::string_view, 14> kKeys = {"return", "space", "escape", "up",   "down",
                                                    "left",   "right", "a",      "z",    "1",
                                                    "f1",     "f5",    "f9",     "rctrl"};
// Written unchanged between double quotes; the backslash pairs in the source make the output carry
// escape sequences rather than bare quote or backslash characters.
constexpr std::array<std::string_view, 8> kTexts = {
    "a", "Nivar", "x1", "\xe6\xb5\xb7", "\\\\", "\\\"q", "zz9", "\xe6\x9c\x88\xe5\x85\x89"};
constexpr std::array<std::string_view, 3> kButtons = {"left", "right", "middle"};

class Monkey {
 public:
  explicit Monkey(const MonkeyPlan& plan) : plan_(plan), rng_(plan.seed) {}

  std::string Run() {
    out_ << "# monkey play: seed " << plan_.seed << ", " << plan_.seconds << " s\n";
    // For seconds of 0 or 1, end is at most 1500, so only the header line is written.
    const uint32_t end = plan_.seconds * 1000;
    // The gap averages about 260 ms, giving roughly four events a second.
    for (uint32_t at = kFirstEventMs; at < end; at += 60 + Below(400)) Act(at);
    return out_.str();
  }

 private:
  // Numbers from the generator's own output, so a seed means the same run on every library.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  // Values run from 0 to width - 1; Y does the same with height.
  int X() { return static_cast<int>(Below(static_cast<uint32_t>(plan_.width))); }
  int Y() { return static_cast<int>(Below(static_cast<uint32_t>(plan_.height))); }

  void Act(uint32_t at) {
    // The ranges give click 40%, move 10%, wheel 7%, key 13%, drag 6%, ctrl hold 4%, focus 4%,
    // text 5%, compose 3%, close 4%, alt+return 2% and right press 2%.
    const uint32_t roll = Below(100);
    // Since C++17 the operands of a << chain are evaluated left to right, so the button draw
    // happens before X and Y and the sequence of draws stays fixed. Rolls 0 to 31 give left; 32 to
    // 39 draw from all three buttons, left included.
    if (roll < 40) {
      // Left clicks most of all: they move the story on and press buttons.
      out_ << at << " click " << (roll < 32 ? "left" : kButtons[Below(3)]) << ' ' << X() << ' '
           << Y() << '\n';
    } else if (roll < 50) {
      out_ << at << " move " << X() << ' ' << Y() << '\n';
    } else if (roll < 57) {
      // The wheel turns one to three steps.
      out_ << at << " wheel " << (Below(2) == 0 ? "up" : "down") << ' ' << 1 + Below(3) << '\n';
    } else if (roll < 70) {
      out_ << at << " key " << kKeys[Below(kKeys.size())] << '\n';
    } else if (roll < 76) {
      Drag(at);
    } else if (roll < 80) {
      // Left ctrl is held for 200 to 2199 ms.
      out_ << at << " keydown lctrl\n" << at + 200 + Below(2000) << " keyup lctrl\n";
    } else if (roll < 84) {
      // The window stays unfocused for 100 to 1599 ms.
      out_ << at << " focus out\n" << at + 100 + Below(1500) << " focus in\n";
    } else if (roll < 89) {
      out_ << at << " text \"" << kTexts[Below(kTexts.size())] << "\"\n";
    } else if (roll < 92) {
      // An empty compose 50 to 349 ms later ends the composition.
      out_ << at << " compose \"" << kTexts[Below(kTexts.size())] << "\"\n"
           << at + 50 + Below(300) << " compose \"\"\n";
    } else if (roll < 96) {
      out_ << at << " close cancel\n";
    } else if (roll < 98) {
      out_ << at << " alt+return\n";
    } else {
      // The right button is held for 100 to 899 ms.
      out_ << at << " down right " << X() << ' ' << Y() << '\n'
           << at + 100 + Below(800) << " up right\n";
    }
  }

  // With three moves: press at +0, moves at +40, +80 and +120, release at +160.
  void Drag(uint32_t at) {
    out_ << at << " down left " << X() << ' ' << Y() << '\n';
    const uint32_t moves = 1 + Below(5);
    for (uint32_t i = 1; i <= moves; ++i)
      out_ << at + 40 * i << " move " << X() << ' ' << Y() << '\n';
    out_ << at + 40 * (moves + 1) << " up left\n";
  }

  // A copy of the plan.
  const MonkeyPlan plan_;
  std::mt19937 rng_;
  std::ostringstream out_;
};

}  // namespace

// Each call starts a fresh generator, so the same plan always yields the same text.
std::string MonkeyInput(const MonkeyPlan& plan) {
  return Monkey(plan).Run();
}

}  // namespace nivar::monkey
