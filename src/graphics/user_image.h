// Pictures of the player's own (BMP, JPEG or PNG files in the cover folder), decoded and fitted
// to the cover rectangle at the top-left of a plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graphics/bitmap_header.h"
#include "graphics/plane.h"

namespace nivar::graphics {

inline constexpr int kCoverWidth = 360;
inline constexpr int kCoverHeight = 490;

// Limits on what a player's file may ask for.
inline constexpr size_t kUserImageMaxFileBytes = size_t{64} << 20;
inline constexpr int kUserImageMaxSide = 16384;
inline constexpr uint64_t kUserImageMaxPixels = 40000000;

enum class DecodeError { kNone, kUnsupported, kTooLarge, kDamaged, kNoMemory };

struct DecodedImage {
  DecodeError error = DecodeError::kNone;
  BitmapInfoHeader header{};  // 24 bits, the picture's width and height
  // Blue, green, red rows from the top, each padded to four bytes: what ConvertBitmap takes
  // with flipRows set.
  std::unique_ptr<uint8_t[]> rows;
  size_t size = 0;
};

// The reason in words, for the error report.
const char* DecodeErrorText(DecodeError error);

// A whole file in memory. Only BMP, JPEG and PNG (known by their signatures) are taken; the
// size is read from the header and checked against the limits before any pixel is decoded.
// Transparent pixels are composited over black.
DecodedImage DecodeUserImage(std::span<const uint8_t> bytes);

// Loads `fileNameGbk` (a bare file name, GBK, from the scripts or a save) from `folder` (UTF-8)
// and fits it to kCoverWidth x kCoverHeight at (0, 0) of `plane`, pixel for pixel when it has
// that size. `mode` is the script's choice of decoder; every mode decodes the same way. A missing
// or unreadable file returns false without a report; a file that cannot be decoded is reported.
// On any failure the plane is left as it was.
bool LoadUserImage(const std::string& folder, std::string_view fileNameGbk, Plane& plane, int mode);

}  // namespace nivar::graphics
