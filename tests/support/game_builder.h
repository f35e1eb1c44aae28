// A small but complete game folder for whole-engine tests: NIVAR.INI, a script pack with the
// given scripts, a picture pack, and a sound pack with one short sound and the loop the sound
// start plays.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace nivar::testing {

// A 24-bit bottom-up bitmap file of one colour.
std::string SolidBitmap(int width, int height, uint8_t red, uint8_t green, uint8_t blue);

struct GameSpec {
  std::string ini;  // NIVAR.INI as written (bytes)
  // Script sources (UTF-8) by entry name; "IniScriptPri.dat" starts the game.
  std::map<std::string, std::string> scripts = {
      {"IniScriptPri.dat", "$Start\n86(100)\n41(\"Start\",\"0\")\n"}};
  // Pictures (file bytes) by entry name.
  std::map<std::string, std::string> pictures = {{"black.bmp", SolidBitmap(8, 8, 0, 0, 0)}};
};

// Writes the game into `dir`; throws when a script does not compile.
void WriteGame(const std::string& dir, const GameSpec& recipe);

// A mono 16-bit 44100 Hz WAVE file of `samples` samples of a square wave.
std::string SquareWave(int samples);

}  // namespace nivar::testing
