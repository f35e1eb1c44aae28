// What the debugging window reads of the running engine. It runs on the main thread, so every
// wait for a lock is bounded: a main thread stuck on a lock would freeze the program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/layers.h"
#include "platform/sync.h"

namespace nivar::config {

inline constexpr uint32_t kDebugWaitMs = 100;

// Holds a recursive engine lock when it could be had within kDebugWaitMs.
class BoundedHold {
 public:
  explicit BoundedHold(platform::Lock& lock);
  ~BoundedHold();
  BoundedHold(const BoundedHold&) = delete;
  BoundedHold& operator=(const BoundedHold&) = delete;
  bool held() const { return held_; }

 private:
  platform::Lock& lock_;
  bool held_ = false;
};

// The names of the used records of the local Int, local Char, global Int and global Char
// tables (GBK): the first three sorted by unsigned bytes, global Char in table order. None when
// the variable lock stayed taken.
std::optional<std::array<std::vector<std::string>, 4>> ReadRegisterNames();

struct LiveLayers {
  std::vector<graphics::LayerSlot> slots;  // layers 0 .. MaxLayer - 1
  graphics::BackGround background;
};
// The live layer table as the composer sees it, copied under the frame semaphore; none when the
// semaphore stayed taken.
std::optional<LiveLayers> ReadLiveLayers();

// VideoStateGet when the movie semaphore is free within kDebugWaitMs; none otherwise.
std::optional<int> ReadVideoState(int slot);

}  // namespace nivar::config
