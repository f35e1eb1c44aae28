#include "platform/key_codes.h"

#include <string>

#include "platform/paths.h"

namespace nivar::platform::keys {
namespace {

struct Named {
  std::string_view name;
  int code;
};

constexpr Named kNamed[] = {
    {"escape", 0x01}, {"esc", 0x01},      {"minus", 0x0C},  {"equals", 0x0D}, {"backspace", 0x0E},
    {"tab", 0x0F},    {"return", 0x1C},   {"enter", 0x1C},  {"lctrl", 0x1D},  {"ctrl", 0x1D},
    {"lshift", 0x2A}, {"shift", 0x2A},    {"rshift", 0x36}, {"lalt", 0x38},   {"alt", 0x38},
    {"space", 0x39},  {"capslock", 0x3A}, {"f11", 0x57},    {"f12", 0x58},    {"kpenter", 0x9C},
    {"rctrl", 0x9D},  {"ralt", 0xB8},     {"home", 0xC7},   {"up", 0xC8},     {"pageup", 0xC9},
    {"left", 0xCB},   {"right", 0xCD},    {"end", 0xCF},    {"down", 0xD0},   {"pagedown", 0xD1},
    {"insert", 0xD2}, {"delete", 0xD3},
};

// Letter rows of the set-1 layout.
constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr int kRowStart[] = {0x10, 0x1E, 0x2C};

}  // namespace

int CodeFromName(std::string_view name) {
  for (const Named& n : kNamed) {
    if (EqualsIgnoreCase(n.name, name)) return n.code;
  }
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= '1' && c <= '9') return 0x02 + (c - '1');
    if (c == '0') return 0x0B;
    for (int row = 0; row < 3; ++row) {
      size_t at = kRows[row].find(c);
      if (at != std::string_view::npos) return kRowStart[row] + static_cast<int>(at);
    }
  }
  // F1 to F10 lie in a row; F11 and F12 are named above. Anything else that starts with 'f' is
  // no key, however many digits follow.
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'f' || name[0] == 'F')) {
    for (int n = 1; n <= 10; ++n) {
      if (name.substr(1) == std::to_string(n)) return kF1 + n - 1;
    }
  }
  return -1;
}

}  // namespace nivar::platform::keys
