/*
 * Runs the picture gallery: pages of entries named by kPictureTable, each unlocked when a seen
 * register exists for one of its variants. PictureGallery::EnterPage builds normal_ for a page
 * from the scene without its interface, the page picture, unlocked looks, new marks and the
 * highlighted tab, then runs the transition. Run copies normal_ each frame, adds the hover
 * highlight and handles tabs, page arrows, entries and three close buttons. An entry click passes
 * the entry's id to ViewPictureVariants and then re-enters the page.
 */
#include "screens/picture_gallery.h"

#include <cstring>
#include <optional>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "graphics/transition.h"
#include "screens/gallery_parts.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"
#include "screens/screens_state.h"
#include "screens/script_screens.h"

namespace nivar::screens {

// Each row is a page and each column an entry with button code 70 + column; an empty id leaves the
// entry blank and never unlocked.
const char kPictureTable[kPicturePages][kPicturesPerPage][20] = {
    {"a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09", "a10", "a11"},
    {"a12", "a13", "a16", "a17", "a14", "a15", "b01", "b02", "b03", "b04", "b05"},
    {"b06", "b07", "b08", "b17", "b09", "b18", "b10", "b11", "b12", "b13", "b14"},
    {"b15", "b16", "c01", "c02", "c03", "c17", "c04", "c05", "c06", "c07", "c08"},
    {"c09", "c10", "c18", "c11", "c12", "c13", "c14", "c15", "c16", "d01", "d02"},
    {"d03", "d04", "d05", "d06", "d16", "d07", "d08", "d09", "d10", "d17", "d11"},
    {"d12", "d13", "d14", "d15", "e01", "e02", "e03", "e04", "e05", "e06", "e07"},
    {"e08", "e16", "e09", "e17", "e10", "e11", "e12", "e13", "e14", "e15", "z01"},
    {"z02", "z03", "z04", "z05", "z06", "z07", "z08", "z09", "z10", "z11", "z12"},
    {"z13", "z14", "g01", "g02", "g03", "g04", "g05", "g06", "g07", "g08", ""},
};

// Variant 0 has no suffix and variant 2 gives "r2", so SeenRegister("a01", 2) is "@a01r2".
std::string VariantSuffix(int variant) {
  return variant <= 0 ? std::string() : "r" + std::to_string(variant);
}

std::string SeenRegister(std::string_view id, int variant) {
  return "@" + std::string(id) + VariantSuffix(variant);
}

namespace {

enum Button : int32_t {
  // Tabs are 11 + page, so the tab of the page shown is kFirstTab + page_.
  kFirstTab = 11,
  kPreviousPage = 30,
  kNextPage = 35,
  kClose = 45,
  kCloseTo3 = 50,
  kCloseTo5 = 60,
  kFirstEntry = 70,
  kLastEntryCode = 100,  // codes up to here are entries' or no button
  kFirstNewMark = 150,
};
constexpr int kTransition = 5;
constexpr int32_t kTransitionMs = 500;
// Returned when the quit flag ended the gallery.
constexpr int32_t kQuitResult = 255;

struct Entry {
  bool unlocked = false;
  bool fresh = false;  // not yet viewed
};

class PictureGallery {
 public:
  std::optional<int32_t> Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  void EnterPage(int page);
  int32_t ActiveCode(int32_t code) const;
  const char* Id(int j) const { return kPictureTable[page_][j]; }

  int page_ = 0;
  Entry entries_[kPicturesPerPage];
  WorkPlane scene_, normal_, hover_, base_, unlockedLook_, mask_, newMark_, newMask_;
};

void PictureGallery::EnterPage(int page) {
  page_ = page;
  const int32_t n = page + 1;
  LoadScreenPicture(PagePicture("CGMode1-", n, ""), *base_);
  LoadScreenPicture(PagePicture("CGMode1-", n, "C"), *unlockedLook_);
  LoadScreenPicture(PagePicture("CGMode1-", n, "S"), *hover_);
  CopyPlane(*normal_, *scene_);
  DrawPicture(*normal_, *base_);
  // An entry unlocks on the first variant, counting from 0, whose seen register exists, and is
  // fresh unless that register holds 1. Its unlocked look, and later its new mark, are drawn onto
  // normal_.
  for (int j = 0; j < kPicturesPerPage; ++j) {
    entries_[j] = {};
    if (Id(j)[0] == '\0') continue;
    for (int v = 0; v < kPictureVariants; ++v) {
      const std::string seen = SeenRegister(Id(j), v);
      if (!RegisterExists(seen)) continue;
      entries_[j] = {true, !RegisterHolds(seen, 1)};
      DrawRegion(*normal_, *unlockedLook_, *mask_, kFirstEntry + j);
      break;
    }
  }
  for (int j = 0; j < kPicturesPerPage; ++j)
    if (entries_[j].fresh) DrawRegion(*normal_, *newMark_, *newMask_, kFirstNewMark + j);
  // The current tab is drawn highlighted into normal_, because ActiveCode gives it no hover.
  DrawRegion(*normal_, *hover_, *mask_, kFirstTab + page_);
  CopyPlane(graphics::PlaneByNumber(1), *normal_);
  graphics::RunTransition(kTransition, "", kTransitionMs, 0, 0);
  NoteWaitingForPlayer();
}

// Locked and empty entries are no buttons, nor is the tab of the page shown.
int32_t PictureGallery::ActiveCode(int32_t code) const {
  // Code 75 is entry 5; codes past the page's last entry, or on a locked or blank entry, give 0.
  if (code >= kFirstEntry && code <= kLastEntryCode) {
    const int j = code - kFirstEntry;
    return j < kPicturesPerPage && entries_[j].unlocked ? code : 0;
  }
  return code == kFirstTab + page_ ? 0 : code;
}

std::optional<int32_t> PictureGallery::Run() {
  ComposeSceneWithoutUi(*scene_);
  LoadScreenPicture("CGModeMask", *mask_);
  LoadScreenPicture("CGModeNEW", *newMark_);
  LoadScreenPicture("CGModeNEWM", *newMask_);
  EnterPage(0);
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(Back(), *normal_);
    const int32_t active = ActiveCode(HitTestMask(*mask_, 0, 0, w, h, h));
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) DrawRegion(Back(), *hover_, *mask_, active);

    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      const int32_t code = HitTestMaskAt(*mask_, 0, 0, w, h, h, at);
      // The current tab is kept even though it has no hover, so clicking it re-enters and redraws
      // the page.
      const int32_t clicked = code == kFirstTab + page_ ? code : ActiveCode(code);
      if (clicked != 0) PlayClickSound();
      if (clicked >= kFirstTab && clicked < kFirstTab + kPicturePages) {
        EnterPage(clicked - kFirstTab);
      } else if (clicked == kPreviousPage) {
        EnterPage(page_ == 0 ? kPicturePages - 1 : page_ - 1);
      } else if (clicked == kNextPage) {
        EnterPage(page_ == kPicturePages - 1 ? 0 : page_ + 1);
      } else if (clicked >= kFirstEntry && clicked <= kLastEntryCode) {
        // ViewPictureVariants returns false for the quit flag; otherwise the page is rebuilt, so
        // its looks and marks follow the registers as the viewer left them.
        if (!ViewPictureVariants(Id(clicked - kFirstEntry))) return std::nullopt;
        EnterPage(page_);
      } else if (clicked == kClose) {
        return 0;
      } else if (clicked == kCloseTo3) {
        return 3;
      } else if (clicked == kCloseTo5) {
        return 5;
      }
    }
    if (TakeRightClick(nullptr) != 0) return 0;
    if (ScreenWait()) return std::nullopt;
  }
}

}  // namespace

int32_t PictureModeScreen() {
  SetAutoIntLayer(1);
  std::optional<int32_t> closed;
  {
    PictureGallery gallery;
    closed = gallery.Run();
  }
  // Unlike the music gallery, the hold is released and the draw hold set on every exit, and a quit
  // returns 255.
  SetAutoIntLayer(0);
  SetScreenDrawHold(true);
  return closed.value_or(kQuitResult);
}

void StartPictureGallery() {
  RegisterScriptScreen(ScriptScreen::kPictureMode, [](int32_t) { return PictureModeScreen(); });
}

}  // namespace nivar::screens
