/*
 * Writes the pictures and sounds the screen tests load, as loose files under the relative folders
 * CG and Wave of the current working directory. Flat pictures are built pixel by pixel into a
 * graphics::Image and encoded by WriteBmpFile at 24 bits, and clear pictures are all-zero BGRA
 * encoded at 32 bits. Mask pictures skip the encoder: the 8-bit paletted BMP is laid out by hand,
 * with a grey palette and a button code as each pixel's index. WriteSystemSounds writes one short
 * tone under every requested name.
 */
#include "screen_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/bmp_format.h"
#include "support/temp_dir.h"
#include "tools/sound/sound_writer.h"

namespace nivar::testing {
namespace {

// Half-open test: an area with x=10, w=5 covers columns 10 to 14, so x=15 is outside; the same
// holds for rows.
bool Inside(const Area& a, int x, int y) {
  return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

void WritePicture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories("CG");
  WriteFile("CG/" + name + ".bmp", std::string(bytes.begin(), bytes.end()));
}

}  // namespace

void WriteFlatPicture(const std::string& name, int width, int height, uint32_t background,
                      const std::vector<Painted>& painted) {
  graphics::Image image;
  image.width = width;
  image.height = height;
  // Rows run top-down and each later Painted entry overwrites an earlier one where they overlap.
  // Bytes go in BGRA order with the low byte of rgb first: 0x112233 becomes 33, 22, 11, 255.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = background;
      for (const Painted& p : painted)
        if (Inside(p.area, x, y)) rgb = p.rgb;
      image.bgra.insert(image.bgra.end(),
                        {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb >> 16), 255});
    }
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(graphics::WriteBmpFile(image, 24, &file, &error)) << error;
  WritePicture(name, file);
}

void WriteClearPicture(const std::string& name, int width, int height) {
  graphics::Image image;
  image.width = width;
  image.height = height;
  // Every byte zero, alpha included, so each pixel is fully transparent.
  image.bgra.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(graphics::WriteBmpFile(image, 32, &file, &error)) << error;
  WritePicture(name, file);
}

void WriteMaskPicture(const std::string& name, int width, int height,
                      const std::vector<Button>& buttons) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // One byte per pixel follows the headers and palette directly; the zero fill leaves index 0 (no
  // button) wherever no button is painted.
  std::vector<uint8_t> file(graphics::kBmpPalettedOffset + pixels, 0);
  file[0] = 'B';
  file[1] = 'M';
  // Bytes 10 and 11 hold the pixel-data offset in little-endian order; the higher offset bytes
  // stay zero from the fill.
  file[10] = static_cast<uint8_t>(graphics::kBmpPalettedOffset);
  file[11] = static_cast<uint8_t>(graphics::kBmpPalettedOffset >> 8);
  graphics::BitmapInfoHeader info;
  info.biWidth = width;
  info.biHeight = height;
  info.biBitCount = 8;
  graphics::WriteInfoHeader(info, file.data() + graphics::kBmpFileHeaderSize);
  // 256 palette entries of 4 bytes follow the file and info headers; entry i has its three colour
  // bytes set to i and its fourth left 0, so index and grey level match.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      file[graphics::kBmpFileHeaderSize + sizeof info + 4 * static_cast<size_t>(i) +
           static_cast<size_t>(c)] = static_cast<uint8_t>(i);
  // BMP rows are stored bottom-up, so image row y goes to file row height-1-y. A later button
  // overwrites an earlier one where they overlap.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (const Button& b : buttons)
        if (Inside(b.area, x, y))
          file[graphics::kBmpPalettedOffset +
               static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
               static_cast<size_t>(x)] = b.code;
  WritePicture(name, file);
}

void WriteSystemSounds(const std::vector<std::string>& others) {
  // A single short 440 Hz tone is encoded once, and the same bytes are written under every name.
  const std::string wave = tools::EncodeWave(tools::SineTone(440, 0.01, 0.5, 1, 8000));
  std::filesystem::create_directories("Wave");
  std::vector<std::string> names = {"SYS_OV", "SYS_OK"};
  names.insert(names.end(), others.begin(), others.end());
  for (const std::string& name : names) WriteFile("Wave/" + name + ".wav", wave);
}

}  // namespace nivar::testing
