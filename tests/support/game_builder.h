// A small but complete game folder for whole-engine tests: NIVAR.INI, a script pack with the
// given scripts and a sound pack with one short sound and the loop the sound start plays.
#pragma once

#include <map>
#include <string>

namespace nivar::testing {

struct GameSpec {
  std::string ini;  // NIVAR.INI as written (bytes)
  // Script sources (UTF-8) by entry name; "IniScriptPri.dat" starts the game.
  std::map<std::string, std::string> scripts = {
      {"IniScriptPri.dat", "$Start\n86(100)\n41(\"Start\",\"0\")\n"}};
};

// Writes the game into `dir`; throws when a script does not compile.
void WriteGame(const std::string& dir, const GameSpec& spec);

// A mono 16-bit 44100 Hz WAVE file of `samples` samples of a square wave.
std::string SquareWave(int samples);

}  // namespace nivar::testing
