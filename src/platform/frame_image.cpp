/*
 * Keeps one window image as top-down BGR bytes behind a mutex. Resize sets its size and zeroes it,
 * and Store copies a bottom-up picture in with its rows flipped. TakeIfChanged and Copy hand out
 * copies, and a changed flag lets readers skip frames that have not changed. FrameDumper and
 * WritePng save frames with libpng, and DecodePngRgba reads a PNG from memory through libpng's
 * simplified API.
 */
#include "platform/frame_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace nivar::platform {

void FrameImage::Resize(int width, int height) {
  std::lock_guard lock(mutex_);
  width_ = width;
  height_ = height;
  // Three bytes per pixel, so 640x480 gives 921600 zeroed bytes. Every resize marks the image
  // changed, even to the same size.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  changed_ = true;
}

void FrameImage::Store(const uint8_t* bottomUpBgr, int width, int height, int stride) {
  std::lock_guard lock(mutex_);
  int w = std::min(width, width_);
  int h = std::min(height, height_);
  for (int y = 0; y < h; ++y) {
    // Destination row y takes source row height-1-y, so with height 480, row 0 reads source row
    // 479. Rows and columns past the image's own size are not copied.
    const uint8_t* src = bottomUpBgr + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    std::memcpy(&pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) * 3], src,
                static_cast<size_t>(w) * 3);
  }
  changed_ = true;
}

bool FrameImage::TakeIfChanged(std::vector<uint8_t>* topDownBgr, bool force) {
  std::lock_guard lock(mutex_);
  if (!changed_ && !force) return false;
  *topDownBgr = pixels_;
  changed_ = false;
  return true;
}

std::vector<uint8_t> FrameImage::Copy(int* width, int* height) {
  std::lock_guard lock(mutex_);
  *width = width_;
  *height = height_;
  return pixels_;
}

FrameDumper::FrameDumper(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
}

void FrameDumper::Dump(const std::vector<uint8_t>& topDownBgr, int width, int height) {
  // A frame byte-equal to the last one writes no file and uses no number, so the file numbers stay
  // consecutive.
  if (topDownBgr == last_) return;
  last_ = topDownBgr;
  char name[32];
  std::snprintf(name, sizeof name, "/frame%06u.png", counter_++);
  WritePng(folder_ + name, topDownBgr.data(), width, height);
}

bool WritePng(const std::string& path, const uint8_t* topDownBgr, int width, int height) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports errors by a longjmp back here with a nonzero value, which leaves ok false. The
  // structs are destroyed either way.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are given in BGR order; this transform makes libpng write them as the RGB the header
    // declares.
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, topDownBgr + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed even when encoding failed, and a failed close also counts as failure.
  return std::fclose(f) == 0 && ok;
}

bool DecodePngRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>* rgba, int* width,
                   int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
  image.format = PNG_FORMAT_RGBA;
  // The size is checked before the buffer is allocated, so the buffer is at most 4096*4096*4
  // bytes.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide ||
      image.height > kMaxPngSide) {
    png_image_free(&image);
    return false;
  }
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means tightly packed rows of width*4 bytes.
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

}  // namespace nivar::platform
