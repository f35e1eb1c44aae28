// NIVAR.INI: the text written as the game folder's file, then every lookup the engine makes on
// it at start-up (plane sizes and limits, the pack, script and ".gr" keys, lists, titles), each
// value checked against the promise of its reader.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_state.h"
#include "core/config.h"
#include "graphics/gr_format.h"
#include "graphics/graphics_state.h"
#include "graphics/layers.h"
#include "platform/encoding.h"
#include "support/game_folder.h"

namespace {

using namespace nivar;

struct Key {
  std::string_view section, key;
};

// Keys the engine reads as text.
constexpr Key kStrings[] = {
    {"WindowState", "WindowTitle"},     {"SystemState", "GameDataKey"},
    {"SystemState", "WaveClassName"},   {"SystemState", "CGClassName"},
    {"SystemState", "ScriptClassName"}, {"SystemState", "HD_WaveFolderName"},
    {"SystemState", "HD_CGFolderName"}, {"SystemState", "HD_ScriptFolderName"},
    {"SystemState", "SoundLibrary"},    {"SystemState", "BrandName"},
    {"SystemState", "TitleName"},       {"SystemState", "ArrowCursor"},
    {"CharState", "MaxFont"},           {"GameState", "TopMostPlane1"},
};
// Keys the engine reads as numbers.
constexpr Key kNumbers[] = {
    {"WindowState", "MaxCharLayer"},       {"WindowState", "EnableDebugMode1"},
    {"WindowState", "EnableDebugMode2"},   {"SystemState", "EnableRegister"},
    {"SystemState", "SoundOperationMode"}, {"SystemState", "VoiceSelect"},
    {"SystemState", "ErrorLog"},           {"CharState", "CHARWAIT-0"},
};

// Reads each lead byte to get its sequence length, then checks that every following byte has the
// form 10xxxxxx. Below 0x80 a sequence is one byte, 110xxxxx is two, 1110xxxx three and 11110xxx
// four; any other lead byte is refused. For example, 0xC3 >> 5 is 6, so 0xC3 0xA9 passes. A
// sequence that runs past the end also fails.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// True only if every one of the `length` bytes lies in 0x20..0x7E. Bytes above 0x7E fail whether
// char is signed or not, and a length of zero gives true.
bool Printable(const char* key, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (key[i] < 0x20 || key[i] > 0x7E) return false;
  return true;
}

// Looks the key up in the raw text, then reads it again through the config readers, which go to
// the NIVAR.INI already written. Both readings must agree.
void CheckString(std::string_view text, const Key& k) {
  std::string found;
  const bool present = ini::Lookup(text, k.section, k.key, &found);
  if (present && (found.size() > kConfigValueMax || found.find('\n') != std::string::npos))
    __builtin_trap();
  // The file holds the same text: reading it must agree with the lookup.
  const std::string read = ReadConfigString(k.section, k.key, "\x01");
  // "\x01" tells an absent key apart from an empty value: only an absent key may give back the
  // fallback unchanged.
  if (read != (present ? found : "\x01")) __builtin_trap();
  // Whatever bytes the value holds, converting them from GBK must yield valid UTF-8.
  if (!ValidUtf8(platform::GbkToUtf8(read))) __builtin_trap();
  std::array<int32_t, 5> list{};
  const size_t count = ReadConfigIntList(k.section, k.key, list.data(), list.size());
  // For any text, present or absent, the list reader must report at least one value and no more
  // than the five slots it was given.
  if (count == 0 || count > list.size()) __builtin_trap();
}

void CheckNumber(const Key& k) {
  // -7 is a fallback that no valid value can take, so any other negative number means the reader
  // let a negative value through.
  const int32_t n = ReadConfigInt(k.section, k.key, -7);
  if (n < 0 && n != -7) __builtin_trap();  // only the fallback may be negative
}

void CheckPlaneConfig() {
  const graphics::PlaneConfig c = graphics::ReadPlaneConfig();
  const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
  // Every screen, window and last-plane side must stay within 1..8192, and each count must stay
  // within its engine limit.
  for (int side :
       {c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight, c.lastWidth, c.lastHeight})
    if (!within(side, 1, 8192)) __builtin_trap();
  if (!within(c.maxPlane, 2, graphics::kMaxPlaneLimit) ||
      !within(c.maxFlipPlane, 0, graphics::kMaxFlipPlaneLimit) ||
      !within(c.maxLayer, 1, graphics::kLayerCapacity) ||
      !within(c.maxChildLayer, 0, graphics::kChildCapacity) ||
      !within(c.maxCharLayer, 0, graphics::kCharLayerCapacity))
    __builtin_trap();
}

// Loads the pack and script keys, then the ".gr" keys, from the config, and checks that each comes
// out printable. When loading succeeds and IndexKeyTable is non-empty, the index key must equal
// that text exactly.
void CheckKeys() {
  archive::ArchiveState& a = archive::Archive();
  const bool ok = archive::LoadKeysFromConfig();
  if (!Printable(a.indexKey.data(), a.indexKey.size()) ||
      !Printable(a.scriptKey.data(), a.scriptKey.size()))
    __builtin_trap();
  const std::string index = ReadConfigString("SystemState", "IndexKeyTable", "");
  if (ok && !index.empty() && std::string_view(a.indexKey.data(), a.indexKey.size()) != index)
    __builtin_trap();
  // The archive and graphics states are process-wide, so the defaults are put back here; otherwise
  // keys taken from this input would carry into the next run.
  a.indexKey = archive::DefaultIndexKey();
  a.scriptKey = archive::DefaultScriptKey();

  graphics::ReadGrKeysFromConfig();
  const graphics::GrKeys& gr = graphics::Graphics().grKeys;
  if (!graphics::GrConstantUsable(gr.constant) || !Printable(gr.key.data(), gr.key.size()))
    __builtin_trap();
  graphics::Graphics().grKeys = graphics::DefaultGrKeys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::Folder();
  const testing::ScopedChdir inside = folder.Enter();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The file must exist before the checks run, because CheckString compares a lookup on `text`
  // with what the readers find in it.
  testing::WriteFile(folder / "NIVAR.INI", text);
  for (const Key& k : kStrings) CheckString(text, k);
  for (const Key& k : kNumbers) CheckNumber(k);
  CheckPlaneConfig();
  CheckKeys();
  folder.Clear();  // with "ErrorLog=1" reports went to a log file
  return 0;
}
