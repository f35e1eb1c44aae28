/*
 * Reads and writes PNG files through libpng's simplified png_image calls, always as 8-bit BGRA
 * with packed rows, which is the layout kept in Image::bgra.
 */
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace nivar::picture {

bool ReadPng(const std::string& path, graphics::Image* image, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    return false;
  }
  // Set after begin_read so that finish_read converts whatever the file holds to BGRA.
  // PNG_IMAGE_SIZE then sizes the buffer as width * height * 4.
  png.format = PNG_FORMAT_BGRA;
  image->width = int(png.width);
  image->height = int(png.height);
  image->bgra.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->bgra.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const graphics::Image& image, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_BGRA;
  // Row stride 0 means packed rows of width * 4 bytes, so bgra must hold width * height * 4 bytes.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.bgra.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    return false;
  }
  return true;
}

}  // namespace nivar::picture
