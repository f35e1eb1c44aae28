/*
 * Makes save thumbnails and keeps two sets in step: the two save thumbnails, and every thumbnail
 * in the save point buffer, which is written under the interpreter lock. ThumbnailPlane owns a
 * temporary plane of thumbnail size. SetThumbnailPicture and CaptureThumbnail each draw into one
 * and copy its bytes out before it is freed.
 */
#include "screens/save_thumbnail.h"

#include <algorithm>
#include <cstring>

#include "core/locks.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "save/game_block.h"
#include "save/save_files.h"

namespace nivar::screens {
namespace {

constexpr int kWidth = save::kThumbnailWidth;
constexpr int kHeight = save::kThumbnailHeight;

void StoreThumbnail(const uint8_t* pixels) {
  // Both save thumbnails receive the same bytes.
  for (int which = 0; which < 2; ++which)
    std::memcpy(save::SaveThumbnail(which), pixels, save::kThumbnailSize);
}

// A slot save writes the save point, which was taken before the screen opened.
void StoreInSavePoint(const uint8_t* pixels) {
  platform::LockGuard guard(Locks().interpreter);
  for (auto& thumbnail : save::SavePointBuffer().thumbnails)
    std::memcpy(thumbnail, pixels, save::kThumbnailSize);
}

}  // namespace

ThumbnailPlane::ThumbnailPlane(std::span<const uint8_t> pixels) {
  if (!graphics::CreatePlane(plane_, kWidth, kHeight) || pixels.empty()) return;
  // The copy is capped at the thumbnail size, so a longer span is cut short.
  std::memcpy(plane_.colorBits, pixels.data(), std::min(pixels.size(), save::kThumbnailSize));
}

ThumbnailPlane::~ThumbnailPlane() {
  graphics::FreePlane(plane_);
}

void SetThumbnailPicture(int on) {
  if (on == 0) {
    save::SetFixedThumbnail(false);
    return;
  }
  ThumbnailPlane picture({});
  // When no plane could be made, nothing changes and the fixed state stays as it was.
  if ((*picture).colorBits == nullptr) return;
  graphics::CopyRect(*picture, 0, 0, kWidth, kHeight, graphics::Graphics().thumbnail, 0, 0,
                     graphics::kCopyNoMask);
  StoreThumbnail((*picture).colorBits);
  // The fixed flag is set only after both thumbnails hold the picture.
  save::SetFixedThumbnail(true);
}

void CaptureThumbnail(const graphics::Plane& snapshot) {
  // A picture fixed after the last save point is still the one to save.
  if (save::FixedThumbnail()) {
    // The fixed picture is read back from save thumbnail 0, which SetThumbnailPicture filled.
    StoreInSavePoint(save::SaveThumbnail(0));
    return;
  }
  ThumbnailPlane picture({});
  if ((*picture).colorBits == nullptr) return;
  graphics::ScaleCopy(*picture, 0, 0, kWidth, kHeight, snapshot, 0, 0,
                      graphics::PlaneWidth(snapshot), graphics::PlaneHeight(snapshot));
  StoreThumbnail((*picture).colorBits);
  // The same scaled picture goes both to the save thumbnails and into the save point.
  StoreInSavePoint((*picture).colorBits);
}

}  // namespace nivar::screens
