/*
 * Reads a PNG file into an RgbFrame using libpng's simplified API, and looks up pixels with a
 * bounds check.
 */
#include "png_frame.h"

#include <png.h>

#include <cstring>

namespace nivar::testing {

Rgb RgbFrame::At(int x, int y) const {
  // Any coordinate outside the frame returns the default Rgb, which is all zeros.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

bool ReadPngFrame(const std::string& path, RgbFrame* frame, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path + ": " + image.message;
    return false;
  }
  // The format is set before PNG_IMAGE_SIZE is computed, so libpng converts to 3 bytes a pixel and
  // the buffer matches the layout At reads.
  image.format = PNG_FORMAT_RGB;
  frame->width = int(image.width);
  frame->height = int(image.height);
  frame->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, frame->rgb.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace nivar::testing
