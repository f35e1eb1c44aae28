// The runtime library's rand(): state * 214013 + 2531011, output bits 16..30. Its stream keys
// pack indexes, packed script bodies and save files, so it must match to the bit.
#pragma once

#include <cstdint>

namespace nivar::archive {

class MsvcRand {
 public:
  explicit MsvcRand(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace nivar::archive
