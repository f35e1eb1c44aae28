/*
 * Holds the one graphics state of the process and builds, resets and frees it. ReadPlaneConfig
 * reads plane sizes and counts from the INI and replaces each out-of-range value with its default.
 * CreatePlanes frees whatever existed, then allocates the numbered planes and the fixed helper
 * planes; on any failure it frees everything again, so created stays false.
 * ResetGraphicsForNewGame and the publish functions work on the layer tables inside that state,
 * and ReleasePlanes frees planes and buffers while holding the frame guard, the image-load lock
 * and the plane lock.
 */
#include "graphics/graphics_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/locks.h"
#include "core/report.h"
#include "graphics/frame_guard.h"
#include "graphics/lookup_tables.h"
#include "graphics/plane_lock.h"

namespace nivar::graphics {

namespace {

// Upper bound for every screen, window and last-plane side read from the INI; sides from 1 to 8192
// are kept.
constexpr int kMaxPlaneSide = 8192;

// One range check: key names the setting in the report, value points at the field to test and fix
// in place, and fallback replaces it when it lies outside low..high inclusive.
struct Limit {
  const char* key;
  int* value;
  int low, high, fallback;
};

// Leaves an in-range value alone; otherwise reports key, value and range and writes the fallback.
// For example MaxPlane = 1 is below low 2, so it is reported and becomes the default 40.
void ClampSetting(const Limit& l) {
  if (*l.value >= l.low && *l.value <= l.high) return;
  ReportError("NIVAR.INI: \"" + std::string(l.key) + "\" = " + std::to_string(*l.value) +
              " is outside " + std::to_string(l.low) + " .. " + std::to_string(l.high) +
              "; using " + std::to_string(l.fallback));
  *l.value = l.fallback;
}

// Frees every numbered, fixed, window, top-most and user plane, resets the user slots and empties
// the plane and name vectors, so no plane number is valid until CreatePlanes succeeds again.
// CreatePlanes calls it both before allocating and after a failed allocation.
void FreeAll(GraphicsState& g) {
  for (Plane& p : g.planes) FreePlane(p);
  for (Plane* p : {&g.staging, &g.thumbnail, &g.sceneCache, &g.messageText, &g.letterbox,
                   &g.fixedScratch, &g.clickMap, &g.topMost[0], &g.topMost[1]})
    FreePlane(*p);
  for (Plane& p : g.wnd) FreePlane(p);
  for (UserPlaneSlot& u : g.userPlanes) {
    FreePlane(u.plane);
    u = UserPlaneSlot{};
  }
  g.planes.clear();
  g.planeNames.clear();
  g.windowImage.clear();
  // ResetGraphicsForNewGame returns at once while this is false.
  g.created = false;
}

}  // namespace

// Function-local static: built on the first call, one instance for the process.
GraphicsState& Graphics() {
  static GraphicsState state;
  return state;
}

PlaneConfig ReadPlaneConfig() {
  PlaneConfig c;
  // The defaults serve both as the values used for missing keys and as the fallbacks for
  // out-of-range ones.
  const PlaneConfig d;
  c.screenWidth = ReadConfigInt("WindowState", "ScreenXsize", d.screenWidth);
  c.screenHeight = ReadConfigInt("WindowState", "ScreenYsize", d.screenHeight);
  c.windowWidth = ReadConfigInt("WindowState", "WindowXsize", d.windowWidth);
  c.windowHeight = ReadConfigInt("WindowState", "WindowYsize", d.windowHeight);
  c.lastWidth = ReadConfigInt("WindowState", "LastWindowXsize", d.lastWidth);
  c.lastHeight = ReadConfigInt("WindowState", "LastWindowYsize", d.lastHeight);
  c.maxPlane = ReadConfigInt("WindowState", "MaxPlane", d.maxPlane);
  c.maxFlipPlane = ReadConfigInt("WindowState", "MaxFlipPlane", d.maxFlipPlane);
  c.maxLayer = ReadConfigInt("WindowState", "MaxLayer", d.maxLayer);
  c.maxChildLayer = ReadConfigInt("WindowState", "MaxChildLayer", d.maxChildLayer);
  c.maxCharLayer = ReadConfigInt("WindowState", "MaxCharLayer", d.maxCharLayer);
  // Clamping runs after every read. MaxPlane starts at 2 because CreatePlanes uses plane 0 as the
  // back buffer and plane MaxPlane - 1 as the last-size plane, which must differ.
  for (const Limit& l : {
           Limit{"ScreenXsize", &c.screenWidth, 1, kMaxPlaneSide, d.screenWidth},
           Limit{"ScreenYsize", &c.screenHeight, 1, kMaxPlaneSide, d.screenHeight},
           Limit{"WindowXsize", &c.windowWidth, 1, kMaxPlaneSide, d.windowWidth},
           Limit{"WindowYsize", &c.windowHeight, 1, kMaxPlaneSide, d.windowHeight},
           Limit{"LastWindowXsize", &c.lastWidth, 1, kMaxPlaneSide, d.lastWidth},
           Limit{"LastWindowYsize", &c.lastHeight, 1, kMaxPlaneSide, d.lastHeight},
           Limit{"MaxPlane", &c.maxPlane, 2, kMaxPlaneLimit, d.maxPlane},
           Limit{"MaxFlipPlane", &c.maxFlipPlane, 0, kMaxFlipPlaneLimit, d.maxFlipPlane},
           Limit{"MaxLayer", &c.maxLayer, 1, kLayerCapacity, d.maxLayer},
           Limit{"MaxChildLayer", &c.maxChildLayer, 0, kChildCapacity, d.maxChildLayer},
           Limit{"MaxCharLayer", &c.maxCharLayer, 0, kCharLayerCapacity, d.maxCharLayer},
       })
    ClampSetting(l);
  // The letterbox plane takes the screen size after clamping.
  c.displayWidth = c.screenWidth;
  c.displayHeight = c.screenHeight;
  for (int i = 0; i < 2; ++i) {
    const char* key = i == 0 ? "TopMostPlane1" : "TopMostPlane2";
    // Four integers per plane; these get no range check.
    ReadConfigIntList("GameState", key, c.topMostRect[i].data(), 4);
  }
  return c;
}

bool CreatePlanes(const PlaneConfig& config) {
  GraphicsState& g = Graphics();
  // A repeat call starts from nothing rather than adding to the previous set.
  FreeAll(g);
  FillLookupTables();
  g.config = config;
  const PlaneConfig& c = g.config;
  // Numbers 0 .. maxPlane - 1 are picture planes and maxPlane .. count - 1 flip planes; the
  // defaults give 40 + 2 = 42 entries.
  const int count = c.maxPlane + c.maxFlipPlane;
  g.planes.assign(static_cast<size_t>(count), Plane{});
  g.planeNames.assign(static_cast<size_t>(count), {});

  // Plane 0 is the back buffer, marked kMaskBackBuffer; ConvertBitmap checks that flag so loads
  // never write its mask or change its mask flag.
  bool ok = CreatePlane(g.planes[0], c.windowWidth, c.windowHeight, false, false);
  if (ok) g.planes[0].MaskFlg = kMaskBackBuffer;
  // With maxPlane 40 this creates planes 1 .. 38 at window size.
  for (int n = 1; ok && n < c.maxPlane - 1; ++n)
    ok = CreatePlane(g.planes[n], c.windowWidth, c.windowHeight);
  // The last picture plane uses the LastWindow sizes, 1024 x 1024 by default.
  if (ok) ok = CreatePlane(g.planes[c.maxPlane - 1], c.lastWidth, c.lastHeight);
  for (int n = c.maxPlane; ok && n < count; ++n)
    ok = CreateFlipPlane(g.planes[n], c.windowWidth, c.windowHeight);
  // Chained with && so the first failure skips every later allocation.
  ok = ok && CreateHeapPlane(g.staging, 2048, 2048) && CreatePlane(g.thumbnail, 128, 72) &&
       CreatePlane(g.sceneCache, c.windowWidth, c.windowHeight) &&
       CreatePlane(g.messageText, c.windowWidth, c.windowHeight);
  for (Plane& p : g.wnd) ok = ok && CreatePlane(p, c.windowWidth, c.windowHeight);
  for (Plane& p : g.topMost) {
    ok = ok && CreatePlane(p, c.windowWidth, c.windowHeight);
    // kMaskUsed is the flag CarriesAlpha in the masked-region code requires before it touches a
    // target mask.
    p.MaskFlg = kMaskUsed;
  }
  ok = ok && CreatePlane(g.letterbox, c.displayWidth, c.displayHeight) &&
       CreatePlane(g.fixedScratch, 1024, 576) &&
       CreatePlane(g.clickMap, c.windowWidth, c.windowHeight);
  // Planes that did succeed are freed as well, so no partial set survives.
  if (!ok) {
    FreeAll(g);
    ReportError("Not enough memory for the picture planes");
    return false;
  }
  g.clickMapMarked = true;
  g.layers = LayerTables{};
  std::memset(g.snapshotSlots, 0, sizeof(g.snapshotSlots));
  g.snapshotBackground = BackGround{};
  g.snapshotCharLayer = CharLayer{};
  g.restoreRect = Rect{0, 0, c.windowWidth, c.windowHeight};
  g.screenOffset[0] = g.screenOffset[1] = 0;
  g.screenOffset[2] = c.windowWidth;
  g.screenOffset[3] = c.windowHeight;
  g.periodicTarget = 0;
  g.display = DisplayGeometry{};
  g.display.displayWidth = g.display.fullWidth = c.screenWidth;
  g.display.displayHeight = g.display.fullHeight = c.screenHeight;
  // Three bytes per screen pixel, zero-filled: 640 x 480 gives 921,600 bytes.
  g.windowImage.assign(size_t(c.screenWidth) * size_t(c.screenHeight) * 3, 0);
  // Set only once every allocation and reset above has succeeded.
  g.created = true;
  return true;
}

bool StartGraphics() {
  // CreatePlanes calls FillLookupTables again; that second call returns at once.
  FillLookupTables();
  ReadGrKeysFromConfig();
  return CreatePlanes(ReadPlaneConfig());
}

void ResetGraphicsForNewGame() {
  // Held for the whole reset, as PublishSlot holds it while copying one slot.
  FrameGuard frame;
  GraphicsState& g = Graphics();
  if (!g.created) return;
  const PlaneConfig& c = g.config;
  LayerTables& t = g.layers;
  // Only the first maxLayer live and staged slots are cleared; char layers, hideWithWindow and the
  // overlay keep their contents.
  std::memset(t.live, 0, sizeof(LayerSlot) * size_t(c.maxLayer));
  std::memset(t.staged, 0, sizeof(LayerSlot) * size_t(c.maxLayer));
  t.liveBackground = BackGround{};
  t.stagedBackground = BackGround{};
  std::memset(t.layerEffects, 0, sizeof(t.layerEffects));
  std::memset(t.globalEffects, 0, sizeof(t.globalEffects));
  for (auto& name : g.planeNames) name.fill(0);
  // Masks are cleared only when the plane lock allows drawing; plane 0 and the flip planes keep
  // theirs either way.
  if (PlaneWriteLock planes; planes.MayDraw()) {
    for (int n = 1; n < c.maxPlane; ++n) {
      Plane& p = g.planes[size_t(n)];
      if (p.maskBits != nullptr) std::memset(p.maskBits, 0, p.maskCapacity);
    }
  }
  g.screenOffset[0] = g.screenOffset[1] = 0;
  g.screenOffset[2] = c.windowWidth;
  g.screenOffset[3] = c.windowHeight;
  g.restoreRect = Rect{0, 0, c.windowWidth, c.windowHeight};
}

void ReleasePlanes() {
  // In lock order, so a composition, presentation, picture load or pixel operation still in
  // progress finishes before its buffers go.
  FrameGuard frame;
  platform::LockGuard imageLoad(Locks().imageLoad);
  platform::LockGuard planes(Locks().plane);
  GraphicsState& g = Graphics();
  FreeAll(g);
  // Swapped with empty ones, so their memory goes too.
  std::vector<uint8_t>().swap(g.fileBuffer);
  std::vector<uint8_t>().swap(g.decodeBuffer);
  std::vector<uint8_t>().swap(g.grFileBuffer);
}

// Signed 64-bit, so negative or very large script values fail before the size_t index; the plane
// must also be valid.
bool ValidPlaneNumber(int64_t n) {
  const GraphicsState& g = Graphics();
  return n >= 0 && n < static_cast<int64_t>(g.planes.size()) && g.planes[size_t(n)].valid;
}

// Indexes without any check; ValidPlaneNumber is the check.
Plane& PlaneByNumber(int n) {
  return Graphics().planes[static_cast<size_t>(n)];
}

std::string PlaneName(int n) {
  const auto& name = Graphics().planeNames[static_cast<size_t>(n)];
  // strnlen stops at the array end, so a name filling all 64 bytes with no zero byte still gives
  // 64 characters.
  return std::string(name.data(), strnlen(name.data(), name.size()));
}

void SetPlaneName(int n, std::string_view name) {
  auto& slot = Graphics().planeNames[static_cast<size_t>(n)];
  slot.fill(0);
  // At most 63 bytes are copied after the zero fill, so the stored name always ends in a zero
  // byte; longer names are cut.
  std::memcpy(slot.data(), name.data(), std::min(name.size(), slot.size() - 1));
}

void PublishStaged() {
  GraphicsState& g = Graphics();
  g.layers.liveBackground = g.layers.stagedBackground;
  // Slots beyond maxLayer keep whatever live held before.
  std::memcpy(g.layers.live, g.layers.staged, sizeof(LayerSlot) * size_t(g.config.maxLayer));
}

void PublishSlot(int i) {
  FrameGuard frame;
  GraphicsState& g = Graphics();
  // Copies one whole 2448-byte slot, its children included.
  g.layers.live[i] = g.layers.staged[i];
}

int ClickMapAt(int x, int y) {
  const Plane& map = Graphics().clickMap;
  // Out of bounds, or no map, gives 0, the same value as no layer.
  if (!map.valid || x < 0 || y < 0 || x >= PlaneWidth(map) || y >= PlaneHeight(map)) return 0;
  return map.maskBits[MaskOffset(map, x, y)];
}

void ReadGrKeysFromConfig() {
  // Starts from the defaults and replaces each value only when its key is present and usable; a
  // bad value is reported and the default kept.
  GrKeys keys = DefaultGrKeys();
  const std::string key = ReadConfigString("SystemState", "GrKey", "");
  if (!key.empty() && !ParseGrKey(key, &keys.key))
    ReportError("NIVAR.INI: \"GrKey\" must be 12 printable ASCII characters; using the default");
  const std::string constant = ReadConfigString("SystemState", "GrConstant", "");
  if (!constant.empty()) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(constant.c_str(), &end, 0);
    // Base 0 accepts decimal, 0x hex or leading-zero octal; no digits, trailing characters, a
    // value over 32 bits or one GrConstantUsable rejects keeps the default.
    if (end == constant.c_str() || *end != '\0' || value > 0xFFFFFFFFul ||
        !GrConstantUsable(static_cast<uint32_t>(value)))
      ReportError("NIVAR.INI: \"GrConstant\" is not a usable 32-bit constant; using the default");
    else
      keys.constant = static_cast<uint32_t>(value);
  }
  const int32_t length = ReadConfigInt("SystemState", "GrScrambleLength", -1);
  // -1 stands for a missing key; any negative value keeps the default length, 0 and up replace it.
  if (length >= 0) keys.scrambleLength = static_cast<uint32_t>(length);
  Graphics().grKeys = keys;
}

}  // namespace nivar::graphics
