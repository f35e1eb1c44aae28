// The finished cover of a comic volume: the player's choices as the script's registers hold them,
// and the 360 x 490 picture drawn from them.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/plane.h"

namespace nivar::screens {

inline constexpr int32_t kCoverPictureCount = 21;  // backgrounds, characters, frames: 0 .. 20
inline constexpr int32_t kCoverPlacementCount = 7;
inline constexpr int32_t kCoverTitleSize = 24;
inline constexpr int32_t kCoverTitleWeight = 800;
inline constexpr int32_t kCoverPenNameSize = 18;
inline constexpr int32_t kCoverPenNameWeight = 500;

struct CoverSettings {
  int32_t back = 0, person = 0, frame = 0, position = 0;
  bool ownPicture = false;
  std::string fileName, title, penName;  // GBK
};

// A line of text inside the cover: its top, and the columns it is aligned in.
enum class CoverAlign { kLeft, kCentre, kRight };
struct CoverTextPlace {
  int32_t left, top, right;
  CoverAlign align;
};
struct CoverPlacement {
  CoverTextPlace title, penName;
};
// Placement 0 .. 6: top, bottom and middle centred, then the top and bottom lines kept to the
// left or the right edge.
inline constexpr CoverPlacement kCoverPlacements[kCoverPlacementCount] = {
    {{20, 30, 340, CoverAlign::kCentre}, {20, 66, 340, CoverAlign::kCentre}},
    {{20, 404, 340, CoverAlign::kCentre}, {20, 440, 340, CoverAlign::kCentre}},
    {{20, 214, 340, CoverAlign::kCentre}, {20, 250, 340, CoverAlign::kCentre}},
    {{20, 30, 340, CoverAlign::kLeft}, {20, 66, 340, CoverAlign::kLeft}},
    {{20, 30, 340, CoverAlign::kRight}, {20, 66, 340, CoverAlign::kRight}},
    {{20, 404, 340, CoverAlign::kLeft}, {20, 440, 340, CoverAlign::kLeft}},
    {{20, 404, 340, CoverAlign::kRight}, {20, 440, 340, CoverAlign::kRight}},
};

// Cover `cover`'s registers ("_CoverBack[n]" ... "_CoverFileName%d", "_PenName"). Registers not
// declared read as 0 or empty; values outside their range are reported together once and read
// as 0.
CoverSettings ReadCoverSettings(int32_t cover);

// Draws the cover at (0, 0) of `target`, opaque (the mask too where the target keeps one): the
// background, the character through its mask (or the player's own picture instead of both), the
// frame through its mask, then the title sheet with the title and the pen name. A picture that
// cannot be loaded leaves its layer out. False, with the target untouched, when the target is
// smaller than the cover or the work planes cannot be made.
bool RenderCover(graphics::Plane& target, const CoverSettings& settings);

// A work plane of the cover's size with a mask, freed with the object.
class CoverPlane {
 public:
  CoverPlane();
  ~CoverPlane();
  CoverPlane(const CoverPlane&) = delete;
  CoverPlane& operator=(const CoverPlane&) = delete;
  bool ok() const { return plane_.valid != 0; }
  graphics::Plane& operator*() { return plane_; }

 private:
  graphics::Plane plane_;
};

}  // namespace nivar::screens
