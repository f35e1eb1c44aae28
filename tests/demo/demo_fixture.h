// The built demo game played headless by the engine, in a temporary folder, with the script trace
// on and reports written to ErrorLog.txt; its traces and dumped frames read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "png_frame.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivar::testing {

// `line` becomes the first key of the first [section]; the engine reads no later copy of a section.
std::string InsertKey(const std::string& ini, const std::string& section, const std::string& line);

// Lines of a text file, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The first line at or after `from` that holds `marker` (time stamps and tabs in front vary);
// npos when none does.
size_t FindLine(const std::vector<std::string>& lines, const std::string& marker, size_t from);

// Where the layout puts a line's characters: the text rectangle starts at (44, 366); a two-byte
// character of the 18-point font advances its 24-pixel cell and one pixel of letter spacing.
inline constexpr int kTextLeft = 44, kTextTop = 366, kAdvance = 25;

// The pixels a glyph of the message font makes fully opaque, drawn by the font code itself at
// (x, y) of a screen-sized plane; a frame shows the glyph when they all have the text colour.
std::vector<std::pair<int, int>> SolidPixels(std::string_view gbkCharacter, int x, int y);
bool ShowsGlyph(const RgbFrame& f, const std::vector<std::pair<int, int>>& solid,
                Rgb colour = {0xff, 0xff, 0xff});

bool AnyFrame(const std::vector<RgbFrame>& frames, const auto& shows) {
  for (const RgbFrame& f : frames)
    if (shows(f)) return true;
  return false;
}

class DemoPlay : public ::testing::Test {
 protected:
  // Plays a copy of the demo until its input closes the window, or for `quitAfterMs`. `folder`
  // names the game folder below the temporary one (empty: the temporary one itself); `inputFile`,
  // when given, is scripted input.
  ProcessResult Play(int quitAfterMs, const std::string& folder = "",
                     const std::string& inputFile = "");

  std::string Trace(const std::string& file) { return ReadFile(game_ / file); }

  // The dumped frames in the order they were shown.
  std::vector<RgbFrame> Frames();

  // The game's folder, inside the temporary one.
  struct GameFolder {
    std::string root;
    const std::string& path() const { return root; }
    std::string operator/(std::string_view name) const { return root + "/" + std::string(name); }
  };

  // Added to every run: INI lines as (section, line), and environment variables.
  std::vector<std::pair<std::string, std::string>> iniKeys_;
  std::vector<std::pair<std::string, std::string>> env_;

  TempDir temp_, runtime_, home_;
  GameFolder game_{temp_.path()};
};

}  // namespace nivar::testing
