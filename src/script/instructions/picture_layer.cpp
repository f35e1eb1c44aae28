// Layers, children, the background and the effect lists: writes to the staged tables, published
// on request.
#include <cstring>
#include <string>
#include <utility>

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"

namespace nivar::script {
namespace {

using graphics::Graphics;
using graphics::LayerSlot;
using picture::CheckChild;
using picture::CheckLayer;
using picture::CheckPlane;

constexpr int32_t kMaxBlurRepeats = 64;

// An argument whose raw text starts with a backslash asks for the default value instead of a
// number.
bool Defaulted(const Args& a, int i) {
  return a.Raw(i).starts_with('\\');
}

// The plane's current size, for '\' sizes; 0 for a plane that does not exist.
int32_t PlaneWidthOf(int plane) {
  return graphics::ValidPlaneNumber(plane) ? graphics::PlaneWidth(graphics::PlaneByNumber(plane))
                                           : 0;
}
int32_t PlaneHeightOf(int plane) {
  return graphics::ValidPlaneNumber(plane) ? graphics::PlaneHeight(graphics::PlaneByNumber(plane))
                                           : 0;
}

// The first 15 arguments of LayerSet and LayerSet2, written in the engine's order; '\' positions
// centre the size the slot held before this write.
void WriteSlot(LayerSlot& s, const Args& a) {
  // The positions are computed before the sizes are overwritten. With a window width of 800 and a
  // previous DstWidth of 200, a "\" x gives 400 - 100 = 300, even when this call sets a new width.
  const graphics::PlaneConfig& c = Graphics().config;
  s.kind = static_cast<uint8_t>(a.Int(1));
  s.GraLayerPlaneNum = static_cast<uint16_t>(a.Int(2));
  // The plane is read back from the 16-bit field, so the default sizes use the same truncated
  // number that was stored.
  const int plane = s.GraLayerPlaneNum;
  s.SrcLayerPointX = a.Int(7);
  s.SrcLayerPointY = a.Int(8);
  s.DstLayerPointX = Defaulted(a, 3) ? c.windowWidth / 2 - s.DstWidth / 2 : a.Int(3);
  s.DstLayerPointY = Defaulted(a, 4) ? c.windowHeight / 2 - s.DstHeight / 2 : a.Int(4);
  // The casts keep only the low 16 bits: a width of 70000 is stored as 4464.
  s.DstWidth = static_cast<uint16_t>(Defaulted(a, 5) ? PlaneWidthOf(plane) : a.Int(5));
  s.DstHeight = static_cast<uint16_t>(Defaulted(a, 6) ? PlaneHeightOf(plane) : a.Int(6));
  s.SrcWidth = static_cast<uint16_t>(Defaulted(a, 9) ? PlaneWidthOf(plane) : a.Int(9));
  s.SrcHeight = static_cast<uint16_t>(Defaulted(a, 10) ? PlaneHeightOf(plane) : a.Int(10));
  s.Alpha = static_cast<uint8_t>(a.Int(11));
  s.Radian = static_cast<uint16_t>(a.Int(12));
  s.CenterPointX = a.Int(13);
  s.CenterPointY = a.Int(14);
}

bool LayerSetArgsOk(const char* instruction, const Args& a) {
  // The plane is checked after the same 16-bit truncation that WriteSlot applies, so 65537 is
  // checked, and later stored, as plane 1.
  return CheckLayer(instruction, a.Int(0)) && CheckPlane(instruction, uint16_t(a.Int(2)));
}

Step LayerSet(Interp&, const Args& a) {
  if (!LayerSetArgsOk("LayerSet", a)) return Step::kNext;
  // Only the staged table changes here. The live slot changes only when the publish argument is
  // nonzero.
  LayerSlot& s = Graphics().layers.staged[a.Int(0)];
  WriteSlot(s, a);
  s.movie = static_cast<uint16_t>(a.Int(16));
  s.ClickFlg = static_cast<uint8_t>(a.Int(17));
  // In LayerSet argument 15 requests publishing, 16 is the movie and 17 the click flag. LayerSet2
  // uses 15 for the click flag and 16 for publishing.
  if (a.Int(15) != 0) graphics::PublishSlot(a.Int(0));
  return Step::kNext;
}

Step LayerSet2(Interp&, const Args& a) {
  if (!LayerSetArgsOk("LayerSet2", a)) return Step::kNext;
  LayerSlot& s = Graphics().layers.staged[a.Int(0)];
  WriteSlot(s, a);
  s.ClickFlg = static_cast<uint8_t>(a.Int(15));
  if (a.Int(16) != 0) graphics::PublishSlot(a.Int(0));
  return Step::kNext;
}

Step LayerKindSet(Interp&, const Args& a) {
  if (!CheckLayer("LayerKindSet", a.Int(0))) return Step::kNext;
  Graphics().layers.staged[a.Int(0)].kind = static_cast<uint8_t>(a.Int(1));
  if (a.Int(2) != 0) graphics::PublishSlot(a.Int(0));
  return Step::kNext;
}

Step LayerSwap(Interp&, const Args& a) {
  if (!CheckLayer("LayerSwap", a.Int(0)) || !CheckLayer("LayerSwap", a.Int(1))) return Step::kNext;
  // The staged and live slots are both swapped under the frame guard, so each layer's pair moves
  // together.
  graphics::FrameGuard frame;
  graphics::LayerTables& t = Graphics().layers;
  std::swap(t.staged[a.Int(0)], t.staged[a.Int(1)]);
  std::swap(t.live[a.Int(0)], t.live[a.Int(1)]);
  return Step::kNext;
}

Step LayerClear(Interp&, const Args& a) {
  if (!CheckLayer("LayerClear", a.Int(0))) return Step::kNext;
  // Only the staged slot is cleared. The live slot keeps drawing its old contents until that layer
  // is published.
  std::memset(&Graphics().layers.staged[a.Int(0)], 0, sizeof(LayerSlot));
  return Step::kNext;
}

Step ChildOff(Interp&, const Args& a) {
  if (!CheckLayer("ChildOff", a.Int(0)) || !CheckChild("ChildOff", a.Int(1))) return Step::kNext;
  // Only the plane number is zeroed; the child's other fields keep their values.
  Graphics().layers.staged[a.Int(0)].child[a.Int(1)].PlaneNum = 0;
  return Step::kNext;
}

// Arguments: layer, child, plane, DstPointX, DstPointY, DstWidth, DstHeight, SrcPointX,
// SrcPointY, and one more that is read and not used.
Step ChildSet(Interp&, const Args& a) {
  if (!CheckLayer("ChildSet", a.Int(0)) || !CheckChild("ChildSet", a.Int(1))) return Step::kNext;
  const int32_t plane = a.Int(2);
  // The child's plane number is one byte.
  if (plane > 255 || !CheckPlane("ChildSet", plane)) {
    if (plane > 255) ReportError("ChildSet指令 : 平面编号不合法 : " + std::to_string(plane));
    return Step::kNext;
  }
  const graphics::PlaneConfig& c = Graphics().config;
  graphics::ChildLayer& ch = Graphics().layers.staged[a.Int(0)].child[a.Int(1)];
  ch.PlaneNum = static_cast<uint8_t>(plane);
  // "\" positions centre the child's previous size, the same way WriteSlot does for layers.
  ch.DstPointX = Defaulted(a, 3) ? c.windowWidth / 2 - ch.DstWidth / 2 : a.Int(3);
  ch.DstPointY = Defaulted(a, 4) ? c.windowHeight / 2 - ch.DstHeight / 2 : a.Int(4);
  ch.DstWidth = static_cast<uint16_t>(Defaulted(a, 5) ? PlaneWidthOf(plane) : a.Int(5));
  ch.DstHeight = static_cast<uint16_t>(Defaulted(a, 6) ? PlaneHeightOf(plane) : a.Int(6));
  ch.SrcPointX = a.Int(7);
  // Argument 9 is never read.
  ch.SrcPointY = a.Int(8);
  return Step::kNext;
}

Step BackgroundSet(Interp&, const Args& a) {
  // As in LayerSet, the plane is checked and stored after truncation to 16 bits.
  if (!CheckPlane("BackgroundSet", uint16_t(a.Int(0)))) return Step::kNext;
  graphics::LayerTables& t = Graphics().layers;
  graphics::BackGround& bg = t.stagedBackground;
  bg.BGPlaneNum = static_cast<uint16_t>(a.Int(0));
  bg.BGDstPointX = a.Int(1);
  bg.BGDstPointY = a.Int(2);
  bg.DstWidth = static_cast<uint16_t>(a.Int(3));
  bg.DstHeight = static_cast<uint16_t>(a.Int(4));
  bg.BGSrcPointX = a.Int(5);
  bg.BGSrcPoinY = a.Int(6);
  bg.SrcWidth = static_cast<uint16_t>(a.Int(7));
  bg.SrcHeight = static_cast<uint16_t>(a.Int(8));
  bg.Radian = static_cast<uint16_t>(a.Int(9));
  bg.CenterPointX = a.Int(10);
  bg.CenterPointY = a.Int(11);
  bg.BGFade = static_cast<uint16_t>(a.Int(12));
  // Publishing copies the whole staged background into the live one under the frame guard. Without
  // it, only the staged background changes.
  if (a.Int(13) != 0) {
    graphics::FrameGuard frame;
    t.liveBackground = bg;
  }
  return Step::kNext;
}

// List -2 is the one drawn right after the background, -1 the one drawn last; any other value
// names a layer.
Step LayerEffectSet(Interp&, const Args& a) {
  const int32_t list = a.Int(0), index = a.Int(1);
  graphics::LayerTables& t = Graphics().layers;
  graphics::LayerEffect* effects = nullptr;
  // -2 selects globalEffects[0] and -1 selects globalEffects[1].
  if (list == -2 || list == -1) {
    effects = t.globalEffects[list + 2];
  } else if (CheckLayer("LayerEffectSet", list)) {
    effects = t.layerEffects[list];
  } else {
    return Step::kNext;
  }
  // The index is checked only after the list has been resolved, so a bad list is reported first.
  if (index < 0 || index >= graphics::kEffectsPerList) {
    ReportError("LayerEffectSet指令 : 效果编号不合法 : " + std::to_string(index));
    return Step::kNext;
  }
  // Every frame repeats the blur this many times.
  if (a.Int(3) == graphics::kEffectBlur && (a.Int(8) < 0 || a.Int(8) > kMaxBlurRepeats)) {
    ReportError("LayerEffectSet指令 : 模糊次数请设为0～" + std::to_string(kMaxBlurRepeats) + " : " +
                std::to_string(a.Int(8)));
    return Step::kNext;
  }
  // The writes go straight to the effect list under the frame guard. Effects have no staged copy
  // to publish.
  graphics::FrameGuard frame;
  graphics::LayerEffect& e = effects[index];
  e.active = a.Int(2);
  e.type = a.Int(3);
  e.left = a.Int(4);
  e.top = a.Int(5);
  e.width = static_cast<uint16_t>(a.Int(6));
  e.height = static_cast<uint16_t>(a.Int(7));
  e.level = a.Int(8);
  // Frequency and amplitude repeat left and top. Interval takes the full 32-bit argument 6, while
  // width keeps only its low 16 bits.
  e.frequency = e.left;
  e.amplitude = e.top;
  e.interval = a.Int(6);
  // The phase is reset and the step time set to now, so the effect's timing starts again from this
  // call.
  e.phase = 0;
  e.lastStep = platform::TickMs();
  return Step::kNext;
}

Step LayerHideWithWindowSet(Interp&, const Args& a) {
  const int32_t layer = a.Int(0);
  // The layer is checked against kLayerCapacity, not against the configured maxLayer that
  // CheckLayer uses.
  if (layer < 0 || layer >= graphics::kLayerCapacity) {
    ReportError("LayerHideWithWindowSet指令 : 图层编号不合法 : " + std::to_string(layer));
    return Step::kNext;
  }
  Graphics().layers.hideWithWindow[layer] = a.Int(1);
  return Step::kNext;
}

const InstructionRegistrar kPictureLayers{{
    {13, "LayerEffectSet", "iiiiiiiii", &LayerEffectSet},
    {14, "LayerSwap", "ii", &LayerSwap},
    {15, "LayerKindSet", "iii", &LayerKindSet},
    {16, "ChildOff", "ii", &ChildOff},
    {17, "ChildSet", "iiiiiiiiii", &ChildSet},
    {18, "LayerClear", "i", &LayerClear},
    {19, "LayerSet", "iiiiiiiiiiiiiiii[ii", &LayerSet},
    {20, "BackgroundSet", "iiiiiiiiiiiiii", &BackgroundSet},
    {29, "LayerSet2", "iiiiiiiiiiiiiiiii", &LayerSet2},
    {115, "LayerHideWithWindowSet", "ii", &LayerHideWithWindowSet},
}};

}  // namespace
}  // namespace nivar::script
