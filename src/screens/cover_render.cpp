/*
 * Turns the script's cover registers into the finished cover picture. ReadCoverSettings copies one
 * cover's numbers and texts out of the script state while holding the variable lock, then
 * range-checks them after releasing it. RenderCover layers onto three cover-sized work planes in a
 * fixed order: the player's picture or the preset background and character, the frame, then a
 * sheet carrying the title and pen name. It ends by copying the cover, made opaque, to the
 * target's top-left corner. The helpers find registers by name, build numbered picture names and
 * align a text line in its columns.
 */
#include "screens/cover_render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/locks.h"
#include "core/report.h"
#include "graphics/picture_load.h"
#include "graphics/pixel_ops.h"
#include "graphics/user_image.h"
#include "platform/encoding.h"
#include "save/save_state.h"
#include "screens/cover_text.h"
#include "screens/screen_parts.h"
#include "script/engine_state.h"
#include "script/registers.h"

namespace nivar::screens {
namespace {

using graphics::kCoverHeight;
using graphics::kCoverWidth;

// The mode the cover asks the picture loader for.
constexpr int kUserImageMode = 2;

int32_t IntAt(const script::IntTable& table, std::string_view name, int32_t index) {
  const int slot = script::RegisterFind(table, name);
  // A missing register or an index outside its values reads as 0, the same as a real choice 0.
  if (slot < 0 || index < 0 || index >= script::kRegisterValues) return 0;
  return table.slots[slot].values[index];
}

std::string TextOf(const script::CharTable& table, const std::string& name) {
  const int slot = script::RegisterFind(table, name);
  if (slot < 0) return {};
  const char* value = table.slots[slot].value;
  // strnlen stops at the slot's size, so a value that fills its buffer without a NUL is still
  // bounded.
  return std::string(value, strnlen(value, script::kCharValueSize));
}

std::string PartName(const char* prefix, int32_t index) {
  char name[32];
  // The index is zero-padded to two digits: ("CVBG", 7) gives "CVBG07".
  std::snprintf(name, sizeof name, "%s%02d", prefix, static_cast<int>(index));
  return name;
}

int32_t AlignedX(const CoverTextPlace& place, int32_t width) {
  const int32_t room = place.right - place.left;
  // A line as wide as its columns or wider starts at left and runs past right rather than starting
  // before left. With {20, 30, 340, kCentre} and width 100: room is 320 and x is 20 + 110 = 130;
  // kRight would give 240.
  if (width >= room || place.align == CoverAlign::kLeft) return place.left;
  return place.align == CoverAlign::kRight ? place.right - width : place.left + (room - width) / 2;
}

void DrawCoverLine(graphics::Plane& sheet, const CoverTextPlace& place, std::string_view text,
                   int32_t size, int32_t weight) {
  // An empty text returns before a font is made.
  if (text.empty()) return;
  const CoverFont font(size, weight);
  DrawLine(sheet, font.record(), text, AlignedX(place, LineWidth(font.record(), text)), place.top,
           0xFFFFFF);
}

// A layer drawn only when its picture loaded, so a failed load never shows what the work plane
// held before.
void DrawLayer(graphics::Plane& cover, graphics::Plane& layer, const std::string& name) {
  if (graphics::LoadPicture(name, layer)) DrawPicture(cover, layer);
}

}  // namespace

CoverPlane::CoverPlane() {
  graphics::CreatePlane(plane_, kCoverWidth, kCoverHeight);
}

CoverPlane::~CoverPlane() {
  graphics::FreePlane(plane_);
}

CoverSettings ReadCoverSettings(int32_t cover) {
  CoverSettings s;
  int32_t flag = 0;
  {
    const std::string n = std::to_string(cover);
    // Only the reads happen under the lock; checking and reporting wait until it is released.
    platform::LockGuard lock(Locks().variable);
    const script::ScriptGameState& game = script::State().game;
    s.back = IntAt(game.localInt, "_coverback", cover);
    s.person = IntAt(game.localInt, "_coverperson", cover);
    s.frame = IntAt(game.localInt, "_coverframe", cover);
    s.position = IntAt(game.localInt, "_coverposition", cover);
    flag = IntAt(game.localInt, "_coveruserflg", cover);
    s.title = TextOf(game.localChar, "_comicname" + n);
    s.fileName = TextOf(game.localChar, "_coverfilename" + n);
    s.penName = TextOf(game.localChar, "_penname");
  }
  s.ownPicture = flag != 0;
  // Every bad value is gathered into one message so the report comes once.
  std::string bad;
  auto check = [&](int32_t& value, const char* name, int32_t count) {
    if (value >= 0 && value < count) return;
    bad += (bad.empty() ? "" : ", ") + std::string(name) + "[" + std::to_string(cover) +
           "] = " + std::to_string(value);
    // A bad value becomes 0, so drawing still uses a picture that exists.
    value = 0;
  };
  check(s.back, "_CoverBack", kCoverPictureCount);
  check(s.person, "_CoverPerson", kCoverPictureCount);
  check(s.frame, "_CoverFrame", kCoverPictureCount);
  check(s.position, "_CoverPosition", kCoverPlacementCount);
  if (!bad.empty()) ReportError("封面设定不合法: " + bad);
  return s;
}

bool RenderCover(graphics::Plane& target, const CoverSettings& settings) {
  // The target must hold the whole cover; a smaller one is left untouched.
  if (graphics::PlaneWidth(target) < kCoverWidth || graphics::PlaneHeight(target) < kCoverHeight)
    return false;
  CoverPlane cover, layer, sheet;
  if (!cover.ok() || !layer.ok() || !sheet.ok()) {
    ReportError("无法创建封面用内存");
    return false;
  }
  // The player's picture is tried only when the flag is set; a failed load falls back to the
  // preset background and character.
  const bool own =
      settings.ownPicture &&
      graphics::LoadUserImage(save::CoverDataFolder(), settings.fileName, *cover, kUserImageMode);
  if (!own) {
    // The background is copied without a mask and fills the whole cover; the layers after it go
    // through their masks.
    if (graphics::LoadPicture(PartName("CVBG", settings.back), *layer))
      graphics::CopyRect(*cover, 0, 0, kCoverWidth, kCoverHeight, *layer, 0, 0,
                         graphics::kCopyNoMask);
    DrawLayer(*cover, *layer, PartName("CVChr", settings.person));
  }
  DrawLayer(*cover, *layer, PartName("CVFrame", settings.frame));

  // The texts go onto a clear sheet when the sheet's picture is missing, so they still show.
  (*sheet).MaskFlg = graphics::kMaskUsed;
  graphics::LoadPicture("CoverSBase", *sheet);
  const CoverPlacement& place =
      kCoverPlacements[std::clamp(settings.position, 0, kCoverPlacementCount - 1)];
  DrawCoverLine(*sheet, place.title, settings.title, kCoverTitleSize, kCoverTitleWeight);
  DrawCoverLine(*sheet, place.penName, settings.penName, kCoverPenNameSize, kCoverPenNameWeight);
  // The sheet, with its texts, goes on last, above the frame.
  DrawPicture(*cover, *sheet);

  (*cover).MaskFlg = graphics::kMaskUsed;
  // Setting every mask byte makes the copy opaque wherever the target keeps a mask.
  std::memset((*cover).maskBits, 255, static_cast<size_t>(kCoverWidth) * kCoverHeight);
  graphics::CopyRect(target, 0, 0, kCoverWidth, kCoverHeight, *cover, 0, 0, 0);
  return true;
}

}  // namespace nivar::screens
