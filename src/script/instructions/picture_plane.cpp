// Planes and pictures: loading, copying, blending, mask filters, user planes and the save
// thumbnail picture.
#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/plane_lock.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/instructions/picture_checks.h"
#include "script/registers.h"

namespace nivar::script {

namespace {

using graphics::Graphics;
using graphics::Plane;
using graphics::PlaneByNumber;
using picture::CheckPlane;

// Script instructions that load pictures into planes, copy, blend and mask-filter rectangles
// between planes, create and free user planes, and load the save thumbnail picture. Each handler
// first checks its plane or slot numbers, reports a bad one and returns Step::kNext; otherwise it
// passes its arguments on to the graphics routines, and every handler returns kNext. The plane
// name that PictureLoad records is what PlaneInfoGet reads back to tell whether a plane holds a
// picture. The registrar at the end binds each handler to its instruction number and argument
// shape, and kUserPlaneMaxSide bounds each side of a user plane.
constexpr int32_t kUserPlaneMaxSide = 4096;

Step PictureLoad(Interp&, const Args& a) {
  const std::optional<std::string_view> name = a.Text(0);
  const int32_t n = a.Int(1);
  if (!name || !CheckPlane("PictureLoad", n)) return Step::kNext;
  Plane& plane = PlaneByNumber(n);
  // The name "0" clears the plane instead of loading a picture. The mask is zeroed only while the
  // write lock allows drawing and the plane has a mask that is not the back buffer's. The clear is
  // capped at the smaller of the window area and the mask capacity: an 800x600 window with a
  // 400000-byte mask clears 400000 bytes, not 480000.
  if (*name == "0") {
    const graphics::PlaneConfig& c = Graphics().config;
    if (graphics::PlaneWriteLock planes;
        planes.MayDraw() && plane.maskBits != nullptr && plane.MaskFlg != graphics::kMaskBackBuffer)
      std::memset(plane.maskBits, 0,
                  std::min(size_t(c.windowWidth) * size_t(c.windowHeight), plane.maskCapacity));
    plane.restoreSize = 1;
    // An empty name makes PlaneInfoGet report this plane as holding no picture.
    graphics::SetPlaneName(n, "");
    return Step::kNext;
  }
  // The name is recorded only for a picture that arrived: saves reload planes by name.
  if (graphics::LoadPicture(*name, plane)) graphics::SetPlaneName(n, *name);
  return Step::kNext;
}

Step PlaneMaskFlgSet(Interp&, const Args& a) {
  const int32_t n = a.Int(0);
  if (!CheckPlane("PlaneMaskFlgSet", n)) return Step::kNext;
  Plane& plane = PlaneByNumber(n);
  // The back buffer has no mask to use.
  if (plane.MaskFlg == graphics::kMaskBackBuffer) return Step::kNext;
  // Any nonzero second argument turns the mask on, and 0 makes the plane opaque.
  plane.MaskFlg = a.Int(1) != 0 ? graphics::kMaskUsed : graphics::kMaskOpaque;
  return Step::kNext;
}

Step PlaneCopy(Interp&, const Args& a) {
  if (!CheckPlane("PlaneCopy", a.Int(0)) || !CheckPlane("PlaneCopy", a.Int(5))) return Step::kNext;
  // Only the two plane numbers are checked. The rectangle and position go to CopyRect as given,
  // and the last word keeps only its low byte, so 0x1FF arrives as 0xFF.
  graphics::CopyRect(PlaneByNumber(a.Int(0)), a.Int(1), a.Int(2), a.Int(3), a.Int(4),
                     PlaneByNumber(a.Int(5)), a.Int(6), a.Int(7), a.Int(8) & 0xFF);
  return Step::kNext;
}

Step PlaneInfoGet(Interp&, const Args& a) {
  const int32_t n = a.Int(0);
  const auto pictureName = a.Name(2);
  if (!pictureName || !CheckPlane("PlaneInfoGet", n)) return Step::kNext;
  const std::string name = graphics::PlaneName(n);
  // With no picture, only the flag register is written (0). The name, width and height registers
  // keep their old values.
  if (name.empty()) {
    InsertRegister(a.Raw(1), 0);
    return Step::kNext;
  }
  const Plane& plane = PlaneByNumber(n);
  InsertRegister(a.Raw(1), 1);
  // The picture name goes to element 0 of the register named by the third argument.
  InsertRegister(*pictureName, 0, std::string_view(name));
  InsertRegister(a.Raw(3), graphics::PlaneWidth(plane));
  InsertRegister(a.Raw(4), graphics::PlaneHeight(plane));
  return Step::kNext;
}

// Arguments: target, left, top, width, height, over picture, mask picture, code.
Step PlaneMaskedCopy(Interp&, const Args& a) {
  // Arguments 0, 5 and 6 are the target, over and mask planes; all three must be valid before
  // anything is drawn.
  for (int i : {0, 5, 6})
    if (!CheckPlane("PlaneMaskedCopy", a.Int(i))) return Step::kNext;
  graphics::DrawMaskedRegion(PlaneByNumber(a.Int(0)), a.Int(1), a.Int(2), a.Int(3), a.Int(4),
                             PlaneByNumber(a.Int(5)), PlaneByNumber(a.Int(6)), a.Int(7));
  return Step::kNext;
}

Step PlaneBlend(Interp&, const Args& a) {
  if (!CheckPlane("PlaneBlend", a.Int(0)) || !CheckPlane("PlaneBlend", a.Int(5)))
    return Step::kNext;
  graphics::BlendMasked(PlaneByNumber(a.Int(0)), a.Int(1), a.Int(2), a.Int(3), a.Int(4),
                        PlaneByNumber(a.Int(5)), a.Int(6), a.Int(7), a.Int(8) & 0xFF);
  return Step::kNext;
}

Step PlaneFilter(Interp&, const Args& a) {
  if (!CheckPlane("PlaneFilter", a.Int(0)) || !CheckPlane("PlaneFilter", a.Int(1)))
    return Step::kNext;
  const int32_t f = a.Int(7);
  // The coefficient must lie in 1 to 256 inclusive. A value such as 0 or 257 is reported and
  // nothing is filtered.
  if (f < 1 || f > 256) {
    ReportError("PlaneFilter指令 : 系数请设为1～256 : " + std::to_string(f));
    return Step::kNext;
  }
  graphics::AdjustMask(PlaneByNumber(a.Int(0)), PlaneByNumber(a.Int(1)), a.Int(2), a.Int(3),
                       a.Int(4), a.Int(5), a.Int(6), f);
  return Step::kNext;
}

bool CheckUserSlot(const char* instruction, int32_t slot) {
  // Valid slots run from 0 up to kUserPlaneSlots - 1.
  if (slot >= 0 && slot < graphics::kUserPlaneSlots) return true;
  ReportError(std::string(instruction) + "指令 : 用户平面编号不合法 : " + std::to_string(slot));
  return false;
}

Step UserPlaneCreate(Interp&, const Args& a) {
  const int32_t slot = a.Int(0), w = a.Int(1), h = a.Int(2);
  if (!CheckUserSlot("UserPlaneCreate", slot)) return Step::kNext;
  if (w < 1 || h < 1 || w > kUserPlaneMaxSide || h > kUserPlaneMaxSide) {
    ReportError("UserPlaneCreate指令 : 平面大小不合法 : " + std::to_string(w) + " x " +
                std::to_string(h));
    return Step::kNext;
  }
  graphics::FrameGuard frame;
  graphics::UserPlaneSlot& u = Graphics().userPlanes[slot];
  graphics::FreePlane(u.plane);  // a slot created twice gives back its old buffers
  // If creation fails, the width and height are set to 0 so the slot reads as empty, and the error
  // is reported.
  u.inUse = graphics::CreatePlane(u.plane, w, h);
  u.width = u.inUse ? w : 0;
  u.height = u.inUse ? h : 0;
  if (!u.inUse) ReportError("UserPlaneCreate指令 : 内存不足");
  return Step::kNext;
}

Step UserPlaneFree(Interp&, const Args& a) {
  const int32_t slot = a.Int(0);
  if (!CheckUserSlot("UserPlaneFree", slot)) return Step::kNext;
  graphics::FrameGuard frame;
  graphics::UserPlaneSlot& u = Graphics().userPlanes[slot];
  graphics::FreePlane(u.plane);
  // After the buffers are freed, the slot goes back to its default state, so a later create starts
  // fresh.
  u = graphics::UserPlaneSlot{};
  return Step::kNext;
}

Step ThumbnailPictureSet(Interp&, const Args& a) {
  const int32_t on = a.Int(0);
  auto& hook = Graphics().hooks.thumbnailPicture;
  // Turning the thumbnail off only tells the hook 0; the loaded thumbnail picture stays in place.
  if (on == 0) {
    if (hook) hook(0);
    return Step::kNext;
  }
  const std::optional<std::string_view> name = a.Text(1);
  if (!name) return Step::kNext;
  // The hook hears 1 only when the picture loaded. A failed load leaves the hook uncalled.
  if (graphics::LoadPicture(*name, Graphics().thumbnail) && hook) hook(1);
  return Step::kNext;
}

const InstructionRegistrar kPicturePlanes{{
    {0, "PictureLoad", "ti", &PictureLoad},
    {1, "PlaneMaskFlgSet", "ii", &PlaneMaskFlgSet},
    {2, "PlaneCopy", "iiiiiiiii", &PlaneCopy},
    {6, "PlaneInfoGet", "ivnvv", &PlaneInfoGet},
    {8, "PlaneMaskedCopy", "iiiiiiiiii", &PlaneMaskedCopy},
    {9, "PlaneBlend", "iiiiiiiii", &PlaneBlend},
    {21, "UserPlaneCreate", "iii", &UserPlaneCreate},
    {22, "UserPlaneFree", "i", &UserPlaneFree},
    {25, "PlaneFilter", "iiiiiiii", &PlaneFilter},
    {49, "ThumbnailPictureSet", "it", &ThumbnailPictureSet},
}};

}  // namespace
}  // namespace nivar::script
