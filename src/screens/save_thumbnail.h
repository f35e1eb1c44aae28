// The picture a slot save shows: the screen as the game left it, scaled down when the save is
// made, unless a script fixed it (instruction 49) from the thumbnail plane.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/plane.h"

namespace nivar::screens {

// on != 0: the thumbnail plane's 128 x 72 pixels become both save thumbnails and stay so until
// a script turns it off (on = 0) or a new game starts.
void SetThumbnailPicture(int on);

// The picture a slot save is to show, put into the save point (which is what a slot save writes):
// the one a script fixed, else `snapshot` scaled down to 128 x 72, which also becomes both save
// thumbnails.
void CaptureThumbnail(const graphics::Plane& snapshot);

// A 128 x 72 plane holding a thumbnail's bytes (bottom-up rows); a short or empty picture
// leaves the rest black.
class ThumbnailPlane {
 public:
  explicit ThumbnailPlane(std::span<const uint8_t> pixels);
  ~ThumbnailPlane();
  ThumbnailPlane(const ThumbnailPlane&) = delete;
  ThumbnailPlane& operator=(const ThumbnailPlane&) = delete;
  graphics::Plane& operator*() { return plane_; }

 private:
  graphics::Plane plane_;
};

}  // namespace nivar::screens
