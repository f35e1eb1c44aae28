// The graphics subsystem's share of the engine state: planes, layer tables, effects, the
// composer's snapshots and the presentation state. One per process, reached through Graphics().
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/gr_format.h"
#include "graphics/layers.h"
#include "graphics/plane.h"
#include "graphics/simd_dispatch.h"
#include "graphics/star_effect.h"

namespace nivar::graphics {

// Sizes and counts from NIVAR.INI (section "WindowState"; "GameState" for the top-most planes).
struct PlaneConfig {
  int screenWidth = 640, screenHeight = 480;
  int windowWidth = 640, windowHeight = 480;
  int lastWidth = 1024, lastHeight = 1024;
  int maxPlane = 40, maxFlipPlane = 2;
  int maxLayer = 20, maxChildLayer = 5, maxCharLayer = 20;
  int displayWidth = 640, displayHeight = 480;          // the letterbox plane's size
  std::array<std::array<int32_t, 4>, 2> topMostRect{};  // x, y, width, height
};

// Reads every key above; values outside what the tables can hold are reported and replaced.
PlaneConfig ReadPlaneConfig();

// The largest "MaxPlane" and "MaxFlipPlane" accepted; saves keep a name for every plane.
inline constexpr int kMaxPlaneLimit = 1000;
inline constexpr int kMaxFlipPlaneLimit = 64;

inline constexpr int kWndPlaneCount = 8;
inline constexpr int kUserPlaneSlots = 10;
inline constexpr size_t kPlaneNameSize = 64;
inline constexpr size_t kWndPlaneNameSize = 32;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where presentation puts the picture (Part of the window's state, kept up to date by the shell).
struct DisplayGeometry {
  int mode = 2;  // 1 full screen with bars, 2 window, 4 scaled window
  int displayWidth = 640, displayHeight = 480;
  int offsetX = 0, offsetY = 0;
  int fullWidth = 640, fullHeight = 480;  // the client area
  bool waitForVerticalBlank = false;
};

// Calls into subsystems above graphics that the composer draws or asks. Unset hooks draw nothing.
struct GraphicsHooks {
  std::function<bool()> quitRequested;
  std::function<void(Plane& target)> drawMessageWindow;
  std::function<void(Plane& target)> drawMouths;
  std::function<bool()> messageWindowShown;
  // The flip buffer (0..2) holding the current frame of the movie bound to a plane, or -1.
  std::function<int(int planeNumber)> currentMovieBuffer;
  // The platform's window: a finished frame (bottom-up BGR), the whole client area.
  std::function<void(const uint8_t* bottomUpBgr, int width, int height, int stride)> submitFrame;
  // Reads a picture-pack entry whole into `buffer`; -1 when absent or unreadable. Unset: the
  // archive's picture pack.
  std::function<int64_t(std::string_view entryName, uint8_t* buffer, size_t capacity)>
      readPicturePack;

  // Filled by the subsystem that runs this effect; the script instruction has checked the
  // argument already.
  // on != 0: the thumbnail plane holds the picture saves are to show; on = 0: capture again.
  std::function<void(int on)> thumbnailPicture;
};

// The frame-tick holds that transitions set and clear. The script engine owns them and points
// these at its fields; unbound, a transition holds nothing.
struct FrameHolds {
  uint8_t* screenDraw = nullptr;
  int32_t* autoIntLayer = nullptr;
};

struct LayerTables {
  LayerSlot live[kLayerCapacity];
  LayerSlot staged[kLayerCapacity];
  BackGround liveBackground;
  BackGround stagedBackground;
  LayerEffect layerEffects[kLayerCapacity][kEffectsPerList];
  LayerEffect globalEffects[2][kEffectsPerList];  // [0] after the background, [1] at the end
  CharLayer charLayers[kCharLayerCapacity];
  int32_t hideWithWindow[kLayerCapacity];
  OverlayPicture overlay;
};

struct UserPlaneSlot {
  bool inUse = false;
  int32_t width = 0, height = 0;
  Plane plane;
};

struct GraphicsState {
  PlaneConfig config;
  bool created = false;

  std::vector<Plane> planes;  // GraPlanes then FlipPlanes, by plane number
  std::vector<std::array<char, kPlaneNameSize>> planeNames;
  Plane staging, thumbnail, sceneCache, messageText, letterbox, fixedScratch, clickMap;
  bool clickMapMarked = true;  // cleared only when a frame has marked the map since
  Plane wnd[kWndPlaneCount];
  std::array<char, kWndPlaneNameSize> wndNames[kWndPlaneCount]{};
  Plane topMost[2];
  int32_t topMostValue[2] = {};
  UserPlaneSlot userPlanes[kUserPlaneSlots];

  LayerTables layers{};
  // Snapshots of what the SceneCache shows.
  LayerSlot snapshotSlots[kLayerCapacity]{};
  BackGround snapshotBackground{};
  CharLayer snapshotCharLayer{};

  Rect restoreRect;
  int32_t screenOffset[4] = {};  // x, y and two values kept for scripts
  int32_t periodicTarget = 0;    // the plane the frame tick composes
  std::atomic<int32_t> drawingSuspended{0};
  std::atomic<int32_t> quitCounter{0};

  DisplayGeometry display;
  std::vector<uint8_t> windowImage;  // the client area, bottom-up BGR, persistent between frames

  GrKeys grKeys = DefaultGrKeys();
  std::vector<uint8_t> fileBuffer;  // picture loading, under the image-load lock
  std::vector<uint8_t> decodeBuffer;
  std::vector<uint8_t> grFileBuffer;  // loose ".gr" files, under the picture-decoding lock

  StarEffectState stars;

  const PixelKernels* kernels = &BestKernels();  // the pixel operations' row kernels

  GraphicsHooks hooks;
  FrameHolds holds;
};

GraphicsState& Graphics();

// Creates every fixed plane (back buffer first) and resets the layer tables. False after a
// report when a size is unusable or memory runs out; nothing stays allocated then.
bool CreatePlanes(const PlaneConfig& config);
void ReleasePlanes();

// Start-up in one call: the lookup tables, the ".gr" settings and every plane from NIVAR.INI.
bool StartGraphics();

// The graphics part of a game reset: layer tables, effect lists, plane names and the picture
// planes' masks cleared; screen offset and restore rectangle back to the window.
void ResetGraphicsForNewGame();

// True for plane numbers 0 .. MaxPlane + MaxFlipPlane - 1 whose plane exists.
bool ValidPlaneNumber(int64_t n);
Plane& PlaneByNumber(int n);
// The name last loaded into plane n ("" when empty).
std::string PlaneName(int n);
void SetPlaneName(int n, std::string_view name);

// Staged to live: the background and the first MaxLayer slots; or one slot, holding the frame
// semaphore.
void PublishStaged();
void PublishSlot(int i);

// The ClickMap byte at a screen position: 0 none, else layer index + 1.
int ClickMapAt(int x, int y);

// Settings of the ".gr" scramble ("SystemState": "GrKey", "GrConstant", "GrScrambleLength").
void ReadGrKeysFromConfig();

}  // namespace nivar::graphics
