// The finished cover shown in a plane (SystemScreenOpen type 6, and again after a restore): one
// of nineteen presentations, each a place for the cover and a comment line with the pen name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/quad_map.h"

namespace nivar::screens {

inline constexpr int32_t kCoverPresentationCount = 19;
inline constexpr int32_t kCoverCount = 9;  // covers 1 .. 9
inline constexpr int32_t kCoverCommentSize = 16;
inline constexpr int32_t kCoverCommentLineCount = 9;

struct CoverPresentation {
  graphics::QuadCorners corners;  // the cover's top-left, top-right, bottom-right, bottom-left
  int32_t commentLine;            // 0 .. kCoverCommentLineCount - 1
  int32_t textX, textY;           // the comment line's left and top
};

// Presentation t is entry t - 1. Every place but the full-size one (3) lies inside a 640 x 480
// plane.
extern const CoverPresentation kCoverPresentations[kCoverPresentationCount];

// The comment lines (UTF-8 here, drawn in GBK); the pen name goes where "%s" stands.
extern const std::string_view kCoverCommentLines[kCoverCommentLineCount];

// The comment line `line` with `penNameGbk` put in, in GBK.
std::string CoverComment(int32_t line, std::string_view penNameGbk);

// Draws cover `cover` (1 .. 9) into plane `plane` as presentation `type` (1 .. 19). A bad plane,
// type or cover is reported and nothing is drawn.
void PresentCover(int32_t plane, int32_t type, int32_t cover);

}  // namespace nivar::screens
