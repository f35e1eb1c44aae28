/*
 * Builds the text lines of the debugging window's layer and info lists and of their detail lists.
 * Layer lines come from a LiveLayers copy already taken under the frame semaphore. The info lines
 * read graphics, text, script and sound state directly through SharedField and LoadShared, and
 * read movie states through the bounded ReadVideoState. The detail functions map a list line
 * number back to what it shows, so their arithmetic must match the order and header lines the list
 * functions emit.
 */
#include "config/debug_lines.h"

#include <algorithm>
#include <cstring>

#include "config/debug_text.h"
#include "core/shared_value.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "script/engine_state.h"
#include "script/threads.h"
#include "sound/sound.h"
#include "text/text_state.h"

namespace nivar::config {

namespace {

// Indexed by LayerSlot::kind; a kind past the end of this table gets no line in LayerLines.
constexpr const char* kLayerKinds[] = {"OFF", "Layer", "NALayer", "MaskMovieLayer", "MovieLayer"};
// A video state equal to this shows as FALSE, and any other state shows as TRUE.
constexpr int kMovieClosed = 4;

void Add(std::vector<std::string>& out, std::string_view prefix, const std::string& text) {
  out.push_back(std::string(prefix) + text);
}

// A plane number outside planeNames gives an empty name rather than an error.
std::string PlaneNameLine(int n) {
  const graphics::GraphicsState& g = graphics::Graphics();
  if (n < 0 || static_cast<size_t>(n) >= g.planeNames.size()) return {};
  return SharedField(g.planeNames[static_cast<size_t>(n)].data(), graphics::kPlaneNameSize);
}

void AddPlaneDetails(std::vector<std::string>& out, graphics::Plane& p) {
  Add(out, kIndent, Format("Width = %d", LoadShared(p.colorHeader.biWidth)));
  Add(out, kIndent, Format("Height = %d", LoadShared(p.colorHeader.biHeight)));
  Add(out, kIndent, Format("MaskFlg = %d", LoadShared(p.MaskFlg)));
}

}  // namespace

// The number printed is the slot index; a slot of unknown kind is left out, and the background
// line always comes last.
std::vector<std::string> LayerLines(const LiveLayers& layers) {
  std::vector<std::string> out;
  for (size_t i = 0; i < layers.slots.size(); ++i) {
    const unsigned kind = layers.slots[i].kind;
    if (kind >= std::size(kLayerKinds)) continue;
    Add(out, kIndent, Format("Layer No %d : %s", static_cast<int>(i), kLayerKinds[kind]));
  }
  Add(out, kIndent, "BackGround : ON(Always ON)");
  return out;
}

std::vector<std::string> LayerDetailLines(const LiveLayers& layers, int line) {
  std::vector<std::string> out;
  const int maxLayer = static_cast<int>(layers.slots.size());
  if (line < 0 || line > maxLayer) return out;
  if (line == maxLayer) {
    const graphics::BackGround& b = layers.background;
    out.push_back("----BackGround DATA----");
    const std::pair<const char*, int> fields[] = {{"BGPlaneNum", b.BGPlaneNum},
                                                  {"BGDstPointX", b.BGDstPointX},
                                                  {"BGDstPointY", b.BGDstPointY},
                                                  {"DstWidth", b.DstWidth},
                                                  {"DstHeight", b.DstHeight},
                                                  {"BGSrcPointX", b.BGSrcPointX},
                                                  {"BGSrcPoinY", b.BGSrcPoinY},
                                                  {"SrcWidth", b.SrcWidth},
                                                  {"SrcHeight", b.SrcHeight},
                                                  {"Radian", b.Radian},
                                                  {"CenterPointX", b.CenterPointX},
                                                  {"CenterPointY", b.CenterPointY},
                                                  {"BGFade", b.BGFade}};
    for (const auto& [name, value] : fields) Add(out, kIndent, Format("%s = %d", name, value));
    return out;
  }
  const graphics::LayerSlot& s = layers.slots[static_cast<size_t>(line)];
  out.push_back(Format("----Layer No %d DATA----", line));
  const std::pair<const char*, int> fields[] = {{"GraLayerPlaneNum", s.GraLayerPlaneNum},
                                                {"ClickFlg", s.ClickFlg},
                                                {"DstLayerPointX", s.DstLayerPointX},
                                                {"DstLayerPointY", s.DstLayerPointY},
                                                {"DstWidth", s.DstWidth},
                                                {"DstHeight", s.DstHeight},
                                                {"SrcLayerPointX", s.SrcLayerPointX},
                                                {"SrcLayerPointY", s.SrcLayerPointY},
                                                {"SrcWidth", s.SrcWidth},
                                                {"SrcHeight", s.SrcHeight},
                                                {"Alpha", s.Alpha},
                                                {"Radian", s.Radian},
                                                {"CenterPointX", s.CenterPointX},
                                                {"CenterPointY", s.CenterPointY}};
  for (const auto& [name, value] : fields) Add(out, kIndent, Format("%s = %d", name, value));
  // The child count is read from the live graphics config and clamped to 0 .. kChildCapacity.
  const int children =
      std::clamp(graphics::Graphics().config.maxChildLayer, 0, graphics::kChildCapacity);
  const std::string childIndent = std::string(kIndent) + std::string(kIndent);
  for (int c = 0; c < children; ++c) {
    const graphics::ChildLayer& child = s.child[c];
    // A child with PlaneNum 0 is treated as unused and gets no lines.
    if (child.PlaneNum == 0) continue;
    Add(out, kChildMark, Format("ChildLayer No %d : ON", c));
    const std::pair<const char*, int> childFields[] = {{"PlaneNum", child.PlaneNum},
                                                       {"DstPointX", child.DstPointX},
                                                       {"DstPointY", child.DstPointY},
                                                       {"DstWidth", child.DstWidth},
                                                       {"DstHeight", child.DstHeight}};
    for (const auto& [name, value] : childFields) {
      Add(out, childIndent, Format("%s = %d", name, value));
    }
  }
  return out;
}

std::vector<std::string> InfoLines(int planes, int flipPlanes) {
  graphics::GraphicsState& g = graphics::Graphics();
  script::ScriptEngineState& s = script::State();
  std::vector<std::string> out;
  out.push_back("------Plane信息------");
  for (int n = 0; n < planes; ++n) {
    out.push_back(Format("GraPlane%02d = %s", n, PlaneNameLine(n).c_str()));
  }
  out.push_back("------FlipPlane信息------");
  // Flip planes are numbered on from the plain planes, so with planes 4 and flipPlanes 2 they
  // print as FlipPlane04 and FlipPlane05.
  for (int n = planes; n < planes + flipPlanes; ++n) {
    out.push_back(Format("FlipPlane%02d = %s", n, PlaneNameLine(n).c_str()));
  }
  out.push_back("---WindowPlane信息---");
  for (int k = 0; k < graphics::kWndPlaneCount; ++k) {
    const std::string name = SharedField(g.wndNames[k].data(), graphics::kWndPlaneNameSize);
    out.push_back(Format("WndPlane%02d = %s", k, name.c_str()));
  }
  // The text rectangle: the part of the message text plane a text statement clears.
  int32_t(&words)[12] = text::Text().message.layoutWords;
  out.push_back(Format("WindowRect左上X = %d", LoadShared(words[4])));
  out.push_back(Format("WindowRect左上Y = %d", LoadShared(words[5])));
  out.push_back(Format("WindowRect右下X = %d", LoadShared(words[6])));
  out.push_back(Format("WindowRect右下Y = %d", LoadShared(words[7])));
  out.push_back("-----ＢＧＭ信息-----");
  // Two music channels; each name is GBK bytes cut at the first NUL or at kRecordNameSize, then
  // converted for display.
  const sound::ChannelRecords records = sound::ReadChannelRecords();
  for (int c = 0; c < 2; ++c) {
    const std::string name = platform::GbkToUtf8(
        std::string_view(records.names[c], strnlen(records.names[c], sound::kRecordNameSize)));
    out.push_back(Format("BGM%d = %s", c, name.c_str()));
  }
  out.push_back("-----ＭＯＶＩＥ信息-----");
  // Five movie slots, each read with a bounded wait; a slot whose semaphore stayed taken shows "?"
  // instead of blocking.
  for (int slot = 0; slot < 5; ++slot) {
    const std::optional<int> state = ReadVideoState(slot);
    if (state) {
      out.push_back(Format("MOVIE%d = %s", slot, *state == kMovieClosed ? "FALSE" : "TRUE"));
    } else {
      out.push_back(Format("MOVIE%d = ?", slot));
    }
  }
  out.push_back("-----线程信息-----");
  for (int t = 0; t < script::kThreadCount; ++t) {
    if (s.slots[t].running.IsSet()) {
      out.push_back(Format("  Thread No %d : 存活", t));
      const std::string file = SharedField(s.game.threads[t].fileName, script::kFileNameSize);
      Add(out, kFileMark, "File : " + file);
    } else {
      out.push_back(Format("  Thread No %d : 结束", t));
    }
    // A 1 ms pause per thread, so building this part takes at least kThreadCount milliseconds.
    platform::SleepMs(1);
  }
  out.push_back("-----SubRoutineStack信息-----");
  for (int t = 0; t < script::kThreadCount; ++t) {
    Add(out, kIndent,
        Format("Thread No %d SCount : %d", t, LoadShared(s.game.threads[t].callDepth)));
  }
  out.push_back("-----Option信息-----");
  // Line d shows the persistent option number d - 1.
  for (int d = 1; d <= script::kOptionNumbers; ++d) {
    Add(out, kIndent,
        Format("OptionNum%d : %d", d, LoadShared(s.global.settings.optionNum[d - 1])));
  }
  out.push_back("-----Prog信息-----");
  // The value is converted to int so that it matches %d in the varargs Format.
  Add(out, kIndent, Format("NameWnd.VoiceFlg : %d", int{LoadShared(s.game.story.voiceGiven)}));
  Add(out, kIndent,
      Format("MouseWaitSleepTime : %d", LoadShared(s.game.switches.mouseWaitSleepTime)));
  Add(out, kIndent, Format("SceneFlg : %d", LoadShared(s.game.switches.sceneFlg)));
  return out;
}

std::vector<std::string> InfoDetailLines(int line, int planes, int flipPlanes) {
  graphics::GraphicsState& g = graphics::Graphics();
  std::vector<std::string> out;
  const int P = planes, F = flipPlanes;
  if (line >= 1 && line <= P + F + 1 && line != P + 1) {
    const bool flip = line > P + 1;
    const int n = flip ? line - 2 : line - 1;
    // Flip planes are looked up in the same planes vector after the plain ones; a number past its
    // size gives no lines.
    if (static_cast<size_t>(n) >= g.planes.size()) return out;
    out.push_back(Format(flip ? "----FlipPlaneNo %d DATA----" : "----PlaneNo %d DATA----", n));
    AddPlaneDetails(out, g.planes[static_cast<size_t>(n)]);
  } else if (line >= P + F + 3 && line <= P + F + 10) {
    const int k = line - P - F - 3;
    out.push_back(Format("----WndPlaneNo %d DATA----", k));
    AddPlaneDetails(out, g.wnd[k]);
  }
  return out;
}

}  // namespace nivar::config
