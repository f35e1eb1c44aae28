/*
 * Turns the command line into Options and holds the usage text. Arguments are read left to right.
 * An option that needs a value takes the next argument, and the single argument not starting with
 * '-' is the game folder. The first error stops parsing and leaves its message in *error.
 */
#include "shell/options.h"

#include <cstdlib>
#include <string_view>

namespace nivar {

const char kUsage[] =
    "Usage: nivar [GAME_DIR] [options]\n"
    "Plays the game in GAME_DIR (default: the current folder), which holds NIVAR.INI,\n"
    "the packs and loose files.\n"
    "\n"
    "Options for automated runs (a game behaves the same with or without them):\n"
    "  --headless         no window and no sound device (chosen anyway without a display);\n"
    "                     frames stay in memory, sound is mixed and dropped\n"
    "  --dump-frames DIR  write every changed frame shown as DIR/frameNNNNNN.png\n"
    "  --input FILE       play scripted input: one event a line, '<ms> <event> ...', e.g.\n"
    "                       500 click left 320 240     1200 key return\n"
    "                       1500 wheel up 2            1800 move 10 20\n"
    "                       2000 keydown lctrl         2600 keyup lctrl\n"
    "                       3000 close\n"
    "                     (events: move, down, up, click, wheel, key, keydown, keyup,\n"
    "                      alt+return, focus in|out, close; '#' starts a comment)\n"
    "                     typed text, as an input method commits it, and its composition:\n"
    "                       650 compose \"ni\"           700 text \"Li Lei\"\n"
    "                     (UTF-8 in quotes; \\\" is a quote and \\\\ a backslash inside)\n"
    "                     commands for the open configuration or debugging window:\n"
    "                       800 ui set mesSpeed 80     900 ui press ok\n"
    "                     a line 'wait' holds what follows until the game next waits for\n"
    "                     the player (a line shown, a choice, a screen); times after it\n"
    "                     count from then\n"
    "  --quit-after MS    close the window after MS milliseconds, confirming the quit,\n"
    "                     so the normal shutdown runs\n"
    "  --help             show this text\n"
    "\n"
    "Exit code: 1 after a normal shutdown, 0 when the game could not start or another\n"
    "instance is running.\n";

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The lambda takes the following argument as the value and advances i past it, so the value is
    // never parsed as an option even if it starts with '-'. It fails when the option is the last
    // argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // Help does not stop parsing, so a later bad argument still makes the whole parse fail.
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--dump-frames") {
      if (!value(&options->dumpFrames)) return false;
    } else if (arg == "--input") {
      if (!value(&options->inputFile)) return false;
    } else if (arg == "--quit-after") {
      std::string ms;
      if (!value(&ms)) return false;
      char* end = nullptr;
      long long v = std::strtoll(ms.c_str(), &end, 10);
      // The whole value must be a non-negative decimal number. "250ms" fails because end stops at
      // 'm', an empty value fails, and "-5" fails on the sign check. An out-of-range value is
      // clamped by strtoll to its largest value.
      if (ms.empty() || *end != '\0' || v < 0) {
        *error = "--quit-after needs a number of milliseconds";
        return false;
      }
      options->quitAfterMs = v;
    } else if (arg.starts_with("-")) {
      *error = "unknown option " + std::string(arg);
      return false;
    } else if (options->gameDir.empty()) {
      options->gameDir = arg;
    } else {
      *error = "only one game folder may be given";
      return false;
    }
  }
  return true;
}

}  // namespace nivar
