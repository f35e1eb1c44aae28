// nivar-monkey-input SEED SECONDS [WIDTH HEIGHT]: writes a monkey play's input file to stdout.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "monkey_input.h"

namespace {

// Accepts only a whole decimal string in [min, max]. "12x" fails because parsing stops at 'x',
// "-1" fails for an unsigned type, and "4294967296" fails as out of range.
bool Number(const char* text, uint32_t min, uint32_t max, uint32_t* value) {
  const std::string_view s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size() && *value >= min && *value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  nivar::monkey::MonkeyPlan plan;
  uint32_t width = 640, height = 480;
  // Only 2 or 4 arguments are valid. A bad count or value prints usage and exits with 2.
  if ((argc != 3 && argc != 5) || !Number(argv[1], 0, 0xFFFFFFFF, &plan.seed) ||
      !Number(argv[2], 1, 86400, &plan.seconds) ||
      (argc == 5 && (!Number(argv[3], 1, 16384, &width) || !Number(argv[4], 1, 16384, &height)))) {
    std::fprintf(stderr, "usage: nivar-monkey-input SEED SECONDS [WIDTH HEIGHT]\n");
    return 2;
  }
  plan.width = static_cast<int>(width);
  plan.height = static_cast<int>(height);
  const std::string text = nivar::monkey::MonkeyInput(plan);
  // Exits with 1 if stdout takes fewer bytes than the text holds.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
