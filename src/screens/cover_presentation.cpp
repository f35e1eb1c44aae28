/*
 * Shows a stored cover on a chosen plane in one of the table's presentations, each a quadrilateral
 * the cover is mapped into plus a comment line drawn at a fixed point. PresentCover checks the
 * plane, presentation and cover numbers, reads the cover's settings, renders it full size into a
 * work plane, then maps it into the presentation's corners and writes the comment with the pen
 * name filled in. A failed check or allocation is reported and nothing is drawn.
 */
#include "screens/cover_presentation.h"

#include <string>

#include "core/report.h"
#include "graphics/frame_guard.h"
#include "graphics/graphics_state.h"
#include "graphics/user_image.h"
#include "platform/encoding.h"
#include "screens/cover_render.h"
#include "screens/cover_text.h"

namespace nivar::screens {
namespace {

using graphics::kCoverHeight;
using graphics::kCoverWidth;

constexpr char kInstruction[] = "SystemScreenOpen指令 : ";
constexpr uint32_t kCommentRgb = 0xFFFFFF;
constexpr int32_t kCommentWeight = 500;

// An upright cover of w x h pixels with its top-left corner at (x, y).
constexpr graphics::QuadCorners Upright(int x, int y, int w, int h) {
  // Corners run clockwise from top-left, last pixel inclusive: Upright(0, 0, 72, 98) gives (0,0),
  // (71,0), (71,97), (0,97).
  return {{{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}}};
}
// Corners are given in Upright's order, so a non-rectangular quad tilts or foreshortens the cover.
constexpr graphics::QuadCorners Quad(int x0, int y0, int x1, int y1, int x2, int y2, int x3,
                                     int y3) {
  return {{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

}  // namespace

// Indexed by type - 1; each entry holds the corners, the comment line and the point the comment is
// drawn at.
constexpr CoverPresentation kCoverPresentations[kCoverPresentationCount] = {
    {Upright(0, 0, 72, 98), 0, 0, 102},                           // 1: a fifth
    {Upright(0, 0, 180, 245), 1, 0, 250},                         // 2: half
    {Upright(0, 0, kCoverWidth, kCoverHeight), 2, 370, 20},       // 3: full size
    {Upright(230, 117, 180, 245), 3, 230, 370},                   // 4: half, centred
    {Quad(250, 150, 390, 150, 450, 400, 190, 400), 4, 190, 420},  // 5: lying on a table
    {Quad(180, 90, 400, 40, 400, 440, 180, 390), 5, 410, 220},    // 6: turned left
    {Quad(240, 40, 460, 90, 460, 390, 240, 440), 6, 40, 220},     // 7: turned right
    {Quad(260, 60, 437, 91, 394, 332, 217, 301), 7, 200, 350},    // 8: tilted clockwise
    {Quad(220, 91, 397, 60, 440, 301, 263, 332), 8, 240, 350},    // 9: tilted back
    {Upright(40, 160, 120, 163), 0, 40, 330},                     // 10: a third, left
    {Upright(480, 160, 120, 163), 1, 440, 330},                   // 11: a third, right
    {Upright(560, 10, 72, 98), 2, 440, 112},                      // 12: corner thumbnail
    {Upright(200, 60, 240, 327), 3, 200, 400},                    // 13: two thirds
    {Quad(270, 250, 370, 250, 430, 400, 210, 400), 4, 210, 420},  // 14: flat, far away
    {Quad(170, 40, 470, 40, 420, 420, 220, 420), 5, 220, 440},    // 15: held up
    {Quad(80, 100, 260, 80, 280, 420, 60, 400), 6, 60, 430},      // 16: leaning back
    {Upright(260, 140, 120, 163), 7, 260, 320},                   // 17: a third, centred
    {Upright(20, 20, 270, 368), 8, 20, 400},                      // 18: three quarters
    {Upright(530, 340, 90, 123), 0, 300, 440},                    // 19: a quarter
};

// Checked at compile time, so CoverComment can index kCoverCommentLines without a range check.
static_assert([] {
  for (const CoverPresentation& p : kCoverPresentations)
    if (p.commentLine < 0 || p.commentLine >= kCoverCommentLineCount) return false;
  return true;
}());

// UTF-8 in the source; "%s" marks where the pen name goes.
const std::string_view kCoverCommentLines[kCoverCommentLineCount] = {
    "%s老师的最新作品！", "作者：%s",           "%s的第一本漫画",
    "%s老师倾情巨献",     "人气漫画家%s的新作", "%s老师亲笔签名本",
    "我最喜欢%s老师了！", "%s老师，连载加油！", "本期封面：%s",
};

std::string CoverComment(int32_t line, std::string_view penNameGbk) {
  // Converted before the pen name goes in, so the GBK pen name is never converted again; only the
  // first "%s" is replaced, and a line without one comes back unchanged.
  std::string text = platform::Utf8ToGbk(kCoverCommentLines[line]);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, penNameGbk);
  return text;
}

void PresentCover(int32_t plane, int32_t type, int32_t cover) {
  // The checks run plane, type, cover; the first to fail is reported and nothing is drawn.
  if (!graphics::ValidPlaneNumber(plane)) {
    ReportError(std::string(kInstruction) + "平面编号不合法 : " + std::to_string(plane));
    return;
  }
  if (type < 1 || type > kCoverPresentationCount) {
    ReportError(std::string(kInstruction) + "封面展示种类不合法 : " + std::to_string(type));
    return;
  }
  if (cover < 1 || cover > kCoverCount) {
    ReportError(std::string(kInstruction) + "封面编号不合法 : " + std::to_string(cover));
    return;
  }
  const CoverSettings settings = ReadCoverSettings(cover);
  CoverPlane work;
  if (!work.ok()) {
    ReportError("无法创建封面用内存");
    return;
  }
  // A failed render returns without drawing.
  if (!RenderCover(*work, settings)) return;
  const CoverPresentation& p = kCoverPresentations[type - 1];
  const std::string comment = CoverComment(p.commentLine, settings.penName);
  const CoverFont font(kCoverCommentSize, kCommentWeight);
  // The guard lives until the function returns, spanning both drawing calls on the target.
  graphics::FrameGuard frame;
  graphics::Plane& target = graphics::PlaneByNumber(plane);
  graphics::MapToQuad(target, p.corners, *work, 0, 0, kCoverWidth, kCoverHeight, true);
  DrawLine(target, font.record(), comment, p.textX, p.textY, kCommentRgb);
}

}  // namespace nivar::screens
