// Mouse cursor files: static ".cur" (and ".ico") files and animated ".ani" files, read into
// RGBA frames with a hotspot and a display time per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nivar::platform {

// Frames larger than this are refused; no cursor a system shows comes near it.
inline constexpr int kCursorMaxSide = 256;
inline constexpr size_t kCursorMaxFrames = 1024;
inline constexpr size_t kCursorMaxFileBytes = 16u << 20;

struct CursorFrame {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint8_t> rgba;  // top-down rows, 4 bytes per pixel, straight alpha
};

struct CursorImage {
  std::vector<CursorFrame> frames;
  // The animation: which frame each step shows and for how long. One step for a static cursor.
  std::vector<uint32_t> sequence;
  std::vector<uint32_t> stepMs;
  bool animated() const { return sequence.size() > 1; }
};

// False with the reason in `error` when the bytes are not a usable cursor.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage* out, std::string* error);
// Reads the file at a disk path first.
bool LoadCursorFile(const std::string& path, CursorImage* out, std::string* error);

}  // namespace nivar::platform
