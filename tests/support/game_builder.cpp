/*
 * Writes a minimal game folder: the INI text, a script pack compiled from the recipe's sources, a
 * picture pack of its raw bytes, and a sound pack that always holds the same two square-wave
 * clips. SquareWave and SolidBitmap build little-endian wave and 24-bit bitmap files by hand.
 */
#include "support/game_builder.h"

#include <cstdint>
#include <stdexcept>

#include "script_compiler.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

namespace nivar::testing {
namespace {

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string SquareWave(int samples) {
  std::string data;
  // The level flips every 50 samples, so one period is 100 samples; 4410 samples give 8820 data
  // bytes.
  for (int i = 0; i < samples; ++i) Put16(data, (i / 50) % 2 ? 0x2000 : 0xE000);
  std::string wave = "RIFF";
  // 36 covers the bytes between this field and the samples: 4 for "WAVE", 24 for the fmt chunk and
  // 8 for the data header.
  Put32(wave, static_cast<uint32_t>(36 + data.size()));
  wave += "WAVEfmt ";
  Put32(wave, 16);
  Put16(wave, 1);  // PCM
  Put16(wave, 1);  // mono
  Put32(wave, 44100);
  Put32(wave, 44100 * 2);
  Put16(wave, 2);
  Put16(wave, 16);
  wave += "data";
  Put32(wave, static_cast<uint32_t>(data.size()));
  return wave + data;
}

std::string SolidBitmap(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  // Rows are padded to 4 bytes, e.g. width 5 gives 15 bytes, rounded up to 16.
  int rowBytes = (width * 3 + 3) & ~3;
  uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  std::string bmp = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, the pixel offset written two
  // fields later.
  Put32(bmp, 54 + pixelBytes);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, static_cast<uint32_t>(width));
  Put32(bmp, static_cast<uint32_t>(height));
  Put16(bmp, 1);
  Put16(bmp, 24);
  Put32(bmp, 0);
  Put32(bmp, pixelBytes);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each pixel is stored blue, green, red.
      bmp.push_back(static_cast<char>(blue));
      bmp.push_back(static_cast<char>(green));
      bmp.push_back(static_cast<char>(red));
    }
    bmp.append(static_cast<size_t>(rowBytes - width * 3), '\0');
  }
  return bmp;
}

void WriteGame(const std::string& dir, const GameSpec& recipe) {
  WriteFile(dir + "/NIVAR.INI", recipe.ini);
  PackBuilder scripts;
  for (const auto& [name, source] : recipe.scripts) {
    scripttool::CompileOptions options;
    options.scramble = true;
    options.sourceName = name;
    scripttool::CompiledScript compiled;
    std::string error;
    // A body that cannot be scrambled at odd length gets one more blank, as the tools do.
    if (!scripttool::CompileScript(source, options, &compiled, &error) &&
        !scripttool::CompileScript(source + " ", options, &compiled, &error)) {
      // The error thrown comes from the second attempt, the one with the added blank.
      throw std::runtime_error(error);
    }
    scripts.Add(name, compiled.file);
  }
  WriteFile(dir + "/Script/.keep", "");
  scripts.Write(dir + "/Script/SCPACK");
  PackBuilder pictures;
  for (const auto& [name, bytes] : recipe.pictures) pictures.Add(name, bytes);
  WriteFile(dir + "/CG/.keep", "");
  pictures.Write(dir + "/CG/CGPACK");
  WriteFile(dir + "/WAVE/.keep", "");
  PackBuilder sounds;
  sounds.Add("beep.wav", SquareWave(4410));
  sounds.Add("loop.wav", SquareWave(441));  // the sound start plays it on channel 8
  sounds.Write(dir + "/WAVE/WAVEPACK");
}

}  // namespace nivar::testing
