// Surroundings for the message window and the plane texts: the fake glyphs with the default
// font table (MaxFont 20), a manual clock, fresh input, settings and window state, and the
// message text plane and window planes of a small screen.
//
// With the fake glyphs, font 0 (18 pt) has cell 24, ascent 18, line height 24, line gap 1 and
// letter spacing 1: a two-byte character advances 25, a one-byte one 13; its box starts one
// pixel right of the pen and one row below the line's top. Font 9 (16 pt): cell 21, line 21,
// no gap or spacing. The ruby font 7 (8 pt): cell 10, line 12.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/plane.h"
#include "platform/clock.h"
#include "text/text_fixture.h"

namespace nivar::text::testing {

// Two-byte characters (GBK) and their codes as laid out (first byte in the low half).
inline constexpr char kHan[] = "\xB0\xA1";  // U+554A
inline constexpr uint16_t kHanCode = 0xA1B0;
inline constexpr char kHan2[] = "\xB0\xA2";
inline constexpr uint16_t kEllipsisCode = 0xADA1;

inline constexpr int kScreenW = 208, kScreenH = 576;

// A plane whose picture lies between guard bytes, so a write outside it shows. Pixels are
// addressed from the top.
class GuardedPlane {
 public:
  GuardedPlane(int w, int h, bool mask = true, int maskFlg = graphics::kMaskUsed);
  graphics::Plane& operator*() { return plane_; }

  uint8_t& At(int x, int y, int c);
  uint8_t& MaskAt(int x, int y);
  uint32_t Rgb(int x, int y);  // 0x00RRGGBB
  void Fill(uint32_t rgb, uint8_t mask);
  bool GuardsIntact() const;

 private:
  size_t Row(int y) const { return size_t(h_ - 1 - y) * size_t(w_); }

  int w_, h_;
  std::vector<uint8_t> color_, mask_;
  graphics::Plane plane_;
};

class MessageFixture : public TextFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pixel helpers for the engine's planes.
  static uint8_t MaskAt(const graphics::Plane& p, int x, int y);
  static uint32_t RgbAt(const graphics::Plane& p, int x, int y);
  static void FillPlane(graphics::Plane& p, uint32_t rgb, uint8_t mask);

  // The messages reported since the last call.
  std::vector<std::string> NewMessages();

  platform::ManualClock clock_;

 private:
  size_t seen_ = 0;
};

}  // namespace nivar::text::testing
