// RestoreGame: a saved game-state block made live, with everything the block only names (faces,
// pictures, texts, sounds, threads) brought back in line with it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/locks.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/compose.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/plane_lock.h"
#include "platform/clock.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/story_state.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "sound/sound_state.h"
#include "text/font.h"
#include "text/message_drawing.h"
#include "text/message_window.h"
#include "text/plane_text.h"
#include "text/text_state.h"

namespace nivar::save {
namespace {

// The cover pictures a restore draws again: the name shown in plane _Draw[0] and the
// presentations it takes, each on the plane _Draw[80] or _Draw[82].
struct CoverCall {
  int32_t drawIndex;
  int32_t type;
};
struct CoverRow {
  std::string_view name;
  CoverCall calls[2];
  int count;
};
constexpr CoverRow kCovers[] = {
    {"h01", {{80, 1}}, 1},  {"h02", {{80, 2}}, 1},
    {"h03", {{80, 3}}, 1},  {"h04", {{82, 4}}, 1},
    {"h05", {{82, 5}}, 1},  {"h06", {{82, 6}}, 1},
    {"h07", {{80, 7}}, 1},  {"h08", {{82, 8}}, 1},
    {"h09", {{82, 9}}, 1},  {"h10r1", {{80, 17}}, 1},
    {"h10", {{80, 10}}, 1}, {"h11", {{80, 11}}, 1},
    {"h12", {{80, 12}}, 1}, {"h13", {{80, 13}}, 1},
    {"h14", {{80, 14}}, 1}, {"h15", {{82, 19}, {80, 15}}, 2},
    {"h16", {{80, 16}}, 1},
};

std::string_view Field(const char* field, size_t size) {
  return {field, strnlen(field, size)};
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void StopMouths() {
  const auto& stop = script::State().story.hooks.stopMouthMovement;
  if (stop) stop();
}

text::FontParams ParamsOf(const text::FontRecord& f) {
  text::FontParams p;
  p.size = f.size;
  p.italic = f.italic;
  p.weight = f.weight;
  p.lineHeight = f.lineHeight;
  p.letterSpacing = f.letterSpacing;
  p.lineGap = f.lineGap;
  p.face = Field(f.face, sizeof f.face);
  p.textAlpha = f.textAlpha;
  p.outlineOn = f.outlineOn;
  p.outlineAlpha = f.outlineAlpha;
  return p;
}

// Step 4: the live fonts are released and made again from the saved parameters; the new
// records go into the block that becomes live.
void RecreateFonts(GameStateBlock& work) {
  text::TextState& t = text::Text();
  const int end = std::clamp(t.maxFont, 0, text::kMaxFontLimit) + 3;
  for (int i = 3; i < end; ++i) {
    if (work.fonts[i].size < 1) {
      text::FreeFontRecord(t.fonts[i]);
      work.fonts[i] = text::FontRecord{};
      continue;
    }
    work.fonts[i] = text::RecreateFont(t.fonts[i], ParamsOf(work.fonts[i]));
  }
}

// Step 6: every plane but the back buffer shows its recorded picture again, or is emptied to
// the window's size.
void ReloadPlanes() {
  graphics::GraphicsState& g = graphics::Graphics();
  const int width = g.config.windowWidth, height = g.config.windowHeight;
  const int count = static_cast<int>(std::min<size_t>(g.planes.size(), kPlaneNameCapacity));
  for (int n = 1; n < count; ++n) {
    graphics::Plane& plane = g.planes[static_cast<size_t>(n)];
    if (!plane.valid) continue;
    text::ClearMask(plane, 0, 0, width, height);
    const std::string name = graphics::PlaneName(n);
    if (!name.empty()) {
      graphics::LoadPicture(name, plane);
    } else {
      graphics::PlaneWriteLock lock;
      graphics::SetPlaneSize(plane, width, height);
    }
  }
}

// Step 7.
void RedrawCovers() {
  const auto& present = Hooks().presentCover;
  if (!present) return;
  int32_t draw[script::kRegisterValues];
  {
    platform::LockGuard registers(Locks().variable);
    const script::IntTable& table = script::State().game.localInt;
    const int slot = script::RegisterFind(table, "_draw");
    if (slot < 0) return;
    std::copy(std::begin(table.slots[slot].values), std::end(table.slots[slot].values), draw);
  }
  if (!graphics::ValidPlaneNumber(draw[0])) return;
  const std::string name = AsciiLower(graphics::PlaneName(draw[0]));
  for (const CoverRow& row : kCovers) {
    if (row.name != name) continue;
    for (int i = 0; i < row.count; ++i)
      present(draw[row.calls[i].drawIndex], row.calls[i].type, draw[81]);
    return;
  }
}

// Step 9: the string layers' planes show their recorded texts again.
void RedrawStringLayers() {
  graphics::GraphicsState& g = graphics::Graphics();
  const int width = g.config.windowWidth, height = g.config.windowHeight;
  const int layers = std::clamp(g.config.maxCharLayer, 0, graphics::kCharLayerCapacity);
  for (int i = 0; i < layers; ++i) {
    const graphics::CharLayer& layer = g.layers.charLayers[i];
    if (!layer.on || layer.srcPlane == 0 || !graphics::ValidPlaneNumber(layer.srcPlane)) continue;
    script::StringLayerContent content;
    std::memcpy(&content, layer.stringLayer, sizeof content);
    graphics::Plane& plane = graphics::PlaneByNumber(layer.srcPlane);
    text::ClearMask(plane, 0, 0, width, height);
    std::string storage;
    const std::string_view shown =
        script::StringValue(Field(content.text, sizeof content.text), storage).value_or("");
    graphics::FrameGuard frame;
    text::DrawTextToPlane(plane, shown, {content.left, content.top, content.right, content.bottom},
                          {content.font, content.textRgb, content.outlineRgb});
  }
}

// Step 10.
void ReloadWindowPlanes() {
  graphics::GraphicsState& g = graphics::Graphics();
  for (int i = 0; i < graphics::kWndPlaneCount; ++i) {
    graphics::Plane& plane = g.wnd[i];
    if (!plane.valid) continue;
    text::ClearMask(plane, 0, 0, graphics::PlaneWidth(plane), graphics::PlaneHeight(plane));
    const std::string_view name = Field(g.wndNames[i].data(), g.wndNames[i].size());
    if (!name.empty()) graphics::LoadPicture(name, plane);
  }
}

// Step 11: the channels play what the block says they played.
void RestartSound(const GameStateBlock& block) {
  const UserSettings& u = Settings();
  for (int channel = 2; channel <= script::kVoiceChannel; ++channel)
    sound::SoundCommand({}, sound::kStopChannel, channel, 0, 0, u.musicVolume);
  if (sound::Sound().soundEnabled.load() == 0) return;
  for (int channel = 0; channel < sound::kRecordedChannels; ++channel) {
    const uint8_t command = block.channelCommands[channel];
    const int32_t stream = block.channelStreams[channel];
    if (command == sound::kPlayLooped || command == sound::kFadeInLooped) {
      const int volume = channel < 2 ? u.musicVolume : u.effectVolume;
      sound::SoundCommand(Field(block.channelNames[channel], sound::kRecordNameSize),
                          sound::kPlayLooped, channel, stream, 0, volume);
    } else {
      sound::SoundCommand({}, sound::kStopChannel, channel, stream, 0, u.musicVolume);
    }
  }
}

// Step 13: thread 0 goes on from its recorded statement; every other thread in use starts its
// script again from the beginning on a new thread. A calling thread other than 0 restarts in
// place, or ends when the block has it unused.
void RestartThreads() {
  script::ScriptEngineState& s = script::State();
  const int caller = script::CurrentThreadNo();
  for (int n = 0; n < script::kThreadCount; ++n) {
    script::ThreadRecord& rec = s.game.threads[n];
    if (rec.inUse == 0) {
      if (n == caller && n != 0) s.slots[n].running.Reset();
      continue;
    }
    const std::string_view file = Field(rec.fileName, sizeof rec.fileName);
    if (!script::LoadScript(file, script::ScriptFiles().bodies[n], n)) {
      rec.inUse = 0;
      if (n == caller && n != 0) s.slots[n].running.Reset();
      continue;
    }
    rec.pc = rec.statementStart;
    if (n == 0) continue;
    rec.callDepth = 0;
    rec.nestDepth = 0;
    std::fill(std::begin(rec.nestStack), std::end(rec.nestStack), -1);
    rec.pc = 0;
    rec.statementStart = 0;
    // A thread that outlived its stop still owns the slot.
    if (n == caller || s.slots[n].started.load()) continue;
    script::LaunchThread(n);
  }
}

}  // namespace

void RestoreGame(const GameStateBlock& source) {
  auto work = std::make_unique<GameStateBlock>(source);
  graphics::GraphicsState& g = graphics::Graphics();
  // Step 1: nothing is composed until a transition has shown the restored scene.
  StoreShared(script::State().screenDrawHold, uint8_t{1});
  // Step 2.
  text::ClearTextRect(0, 0, g.config.windowWidth, g.config.windowHeight);
  StopMouths();
  // Step 3.
  script::StopOtherThreads();
  // Steps 4 and 5, so a composition never sees fonts or layers half restored.
  {
    graphics::FrameGuard frame;
    RecreateFonts(*work);
    ApplyGameState(*work);
  }
  platform::SleepMs(1);
  ReloadPlanes();
  RedrawCovers();
  // Step 8.
  for (graphics::Plane& plane : g.topMost)
    if (plane.valid)
      text::ClearMask(plane, 0, 0, graphics::PlaneWidth(plane), graphics::PlaneHeight(plane));
  RedrawStringLayers();
  ReloadWindowPlanes();
  RestartSound(*work);
  graphics::ComposeFrame(1, 1);
  RestartThreads();
  if (Hooks().applyOptionMovieLayer) Hooks().applyOptionMovieLayer();
  // Step 15.
  {
    platform::LockGuard registers(Locks().variable);
    script::ScriptGameState& game = script::State().game;
    game.switches.skipFlg = 0;
    game.switches.autoFlg = 0;
    game.story.skipLatch = 1;
  }
  StopMouths();
}

}  // namespace nivar::save
