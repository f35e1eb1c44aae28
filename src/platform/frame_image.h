// The persistent window image shared by the display backends: filled from any thread, read by
// the main thread, optionally dumped as PNG.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace nivar::platform {

class FrameImage {
 public:
  void Resize(int width, int height);
  // Stores a bottom-up BGR picture top-down; the part outside the image is cut.
  void Store(const uint8_t* bottomUpBgr, int width, int height, int stride);
  // Takes the image if it changed since the last take (or `force`); false otherwise.
  bool TakeIfChanged(std::vector<uint8_t>* topDownBgr, bool force);
  std::vector<uint8_t> Copy(int* width, int* height);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::mutex mutex_;
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  bool changed_ = false;
};

// Writes numbered PNG files of the frames it is given, skipping frames equal to the last one.
class FrameDumper {
 public:
  explicit FrameDumper(std::string folder);
  void Dump(const std::vector<uint8_t>& topDownBgr, int width, int height);

 private:
  std::string folder_;
  std::vector<uint8_t> last_;
  unsigned counter_ = 0;
};

// Top-down BGR rows to an RGB PNG file. False when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* topDownBgr, int width, int height);

// A PNG in memory to top-down RGBA rows; false for anything that is not a PNG of at most
// kMaxPngSide pixels a side.
inline constexpr uint32_t kMaxPngSide = 4096;
bool DecodePngRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>* rgba, int* width,
                   int* height);

}  // namespace nivar::platform
