/*
 * Implements the guarded plane and the message fixture declared in message_fixture.h. The plane
 * keeps its picture between 0x5A guard bytes and converts 0x00RRGGBB values to and from stored B,
 * G, R bytes. SetUp installs the manual clock and resets input, settings, message state and hooks.
 * It also loads the character wait table, fills a 20-entry font table, and creates the message
 * text plane and window planes at screen size. TearDown frees those planes and resets the same
 * globals, removing the clock last.
 */
#include "text/message_fixture.h"

#include <algorithm>
#include <iterator>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "text/font.h"
#include "text/text_hooks.h"
#include "text/text_state.h"

namespace nivar::text::testing {
namespace {

constexpr size_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0x5A;

// Writes the low byte (blue) first, so the stored order is B, G, R. Load reverses it.
void Store(uint8_t* c, uint32_t rgb) {
  c[0] = uint8_t(rgb);
  c[1] = uint8_t(rgb >> 8);
  c[2] = uint8_t(rgb >> 16);
}

uint32_t Load(const uint8_t* c) {
  return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

}  // namespace

// Black with mask 0 is the starting picture. maskFlg is stored on the plane as given.
GuardedPlane::GuardedPlane(int w, int h, bool mask, int maskFlg)
    : w_(w), h_(h), color_(kGuard * 2 + size_t(w) * size_t(h) * 3, kGuardByte) {
  if (mask) mask_.assign(kGuard * 2 + size_t(w) * size_t(h), kGuardByte);
  plane_.colorHeader.biWidth = plane_.maskHeader.biWidth = w;
  plane_.colorHeader.biHeight = plane_.maskHeader.biHeight = h;
  plane_.colorBits = color_.data() + kGuard;
  plane_.maskBits = mask ? mask_.data() + kGuard : nullptr;
  plane_.MaskFlg = maskFlg;
  plane_.valid = 1;
  Fill(0, 0);
}

uint8_t& GuardedPlane::At(int x, int y, int c) {
  return plane_.colorBits[(Row(y) + size_t(x)) * 3 + size_t(c)];
}

uint8_t& GuardedPlane::MaskAt(int x, int y) {
  return plane_.maskBits[Row(y) + size_t(x)];
}

uint32_t GuardedPlane::Rgb(int x, int y) {
  return Load(&At(x, y, 0));
}

void GuardedPlane::Fill(uint32_t rgb, uint8_t mask) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      Store(&At(x, y, 0), rgb);
      if (plane_.maskBits) MaskAt(x, y) = mask;
    }
}

// The guard bands are checked from both ends of each vector. The trailing band is therefore found
// through v.size() rather than the plane's size.
bool GuardedPlane::GuardsIntact() const {
  const auto intact = [](const std::vector<uint8_t>& v) {
    for (size_t i = 0; i < kGuard; ++i)
      if (v[i] != kGuardByte || v[v.size() - 1 - i] != kGuardByte) return false;
    return true;
  };
  return intact(color_) && (mask_.empty() || intact(mask_));
}

void MessageFixture::SetUp() {
  platform::SetClock(&clock_);
  Input() = InputState{};
  Settings() = UserSettings{};
  Text().message = MessageWindowState{};
  // One wait value per pause character, kCharWaitCount of them. The layout tests overwrite the
  // table when they need other values.
  const int32_t charWait[kCharWaitCount] = {7, 7, 3, 5, 3, 3};
  std::copy(std::begin(charWait), std::end(charWait), Text().charWait);
  Hooks() = TextHooks{};
  FillFontTable(20);
  graphics::GraphicsState& g = graphics::Graphics();
  g.config.windowWidth = kScreenW;
  g.config.windowHeight = kScreenH;
  // A failed ASSERT here ends SetUp, and gtest then skips the test body.
  ASSERT_TRUE(graphics::CreatePlane(g.messageText, kScreenW, kScreenH));
  for (graphics::Plane& p : g.wnd) ASSERT_TRUE(graphics::CreatePlane(p, kScreenW, kScreenH));
}

void MessageFixture::TearDown() {
  graphics::GraphicsState& g = graphics::Graphics();
  graphics::FreePlane(g.messageText);
  for (graphics::Plane& p : g.wnd) graphics::FreePlane(p);
  g.config = graphics::PlaneConfig{};
  g.hooks = graphics::GraphicsHooks{};
  Hooks() = TextHooks{};
  Input() = InputState{};
  Settings() = UserSettings{};
  platform::SetClock(nullptr);
}

// Returns only the messages after the seen_ index and moves seen_ to the end, so each call reports
// each message once.
std::vector<std::string> MessageFixture::NewMessages() {
  std::vector<std::string> all = Messages();
  std::vector<std::string> fresh(all.begin() + static_cast<ptrdiff_t>(seen_), all.end());
  seen_ = all.size();
  return fresh;
}

// Unlike GuardedPlane, these helpers go through the engine's own offset functions, so they read
// the planes the engine created.
uint8_t MessageFixture::MaskAt(const graphics::Plane& p, int x, int y) {
  return p.maskBits[graphics::MaskOffset(p, x, y)];
}

uint32_t MessageFixture::RgbAt(const graphics::Plane& p, int x, int y) {
  return Load(p.colorBits + graphics::ColorOffset(p, x, y));
}

void MessageFixture::FillPlane(graphics::Plane& p, uint32_t rgb, uint8_t mask) {
  for (int y = 0; y < graphics::PlaneHeight(p); ++y)
    for (int x = 0; x < graphics::PlaneWidth(p); ++x) {
      Store(p.colorBits + graphics::ColorOffset(p, x, y), rgb);
      if (p.maskBits) p.maskBits[graphics::MaskOffset(p, x, y)] = mask;
    }
}

}  // namespace nivar::text::testing
