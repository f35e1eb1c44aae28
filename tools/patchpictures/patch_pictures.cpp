// nivar-patch-pictures <folder> <name>:<width>x<height>...
// Writes each named picture as a 24-bit bitmap with a pattern of its own, bold enough that a
// patched game plainly shows it. The output depends only on the arguments.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Appends the low `width` bytes of `value`, least significant first (little-endian, as bitmap
// headers need).
void PutLe(std::vector<uint8_t>& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 32-bit multiply-xor hash over the name's bytes; only its low three bytes are used, as the
// picture's base colour.
uint32_t NameHash(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

std::vector<uint8_t> Picture(const std::string& name, uint32_t width, uint32_t height) {
  // Bitmap rows are padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes of pixels
  // and a row size of 16.
  uint32_t rowSize = (width * 3 + 3) & ~3u;
  std::vector<uint8_t> out = {'B', 'M'};
  // The 14-byte file header (magic, total size, reserved, pixel offset 54), followed by the
  // 40-byte info header: width, positive height (rows stored bottom-up), 1 plane, 24 bits, no
  // compression, image size, 2835 pixels per metre in both directions, and no palette counts.
  PutLe(out, 54 + rowSize * height, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, width, 4);
  PutLe(out, height, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, rowSize * height, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  uint32_t hash = NameHash(name);
  uint8_t base[3] = {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8),
                     static_cast<uint8_t>(hash >> 16)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // An 8-pixel white frame on every edge; a picture 16 pixels or less across is white
      // throughout.
      bool border = x < 8 || y < 8 || x + 8 >= width || y + 8 >= height;
      // Diagonal bands 24 pixels wide, alternating between the shade and its inverse.
      bool stripe = ((x + y) / 24) % 2 == 0;
      for (int c = 0; c < 3; ++c) {
        // Half the base colour plus a ramp along x (blue), y (green) or x+y (red). The coordinate
        // is at most width+height-2, so the ramp stays below 96, and with the base half at most
        // 127 the sum never exceeds 222, which fits in a byte.
        uint8_t shade = static_cast<uint8_t>(base[c] / 2 + (c == 0   ? x
                                                            : c == 1 ? y
                                                                     : x + y) *
                                                               96 / (width + height));
        out.push_back(border ? 255 : stripe ? shade : static_cast<uint8_t>(255 - shade));
      }
    }
    // Zero padding to the row size; rows are written in loop order, so with a positive height y =
    // 0 is the bottom row on screen.
    out.resize(out.size() + (rowSize - width * 3), 0);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: nivar-patch-pictures <folder> <name>:<width>x<height>...\n");
    return 1;
  }
  std::filesystem::path folder = argv[1];
  std::error_code error;
  // Any error here is not checked on its own; a missing folder then shows up as the write failure
  // below.
  std::filesystem::create_directories(folder, error);
  for (int i = 2; i < argc; ++i) {
    std::string spec = argv[i];
    // Splits at the last colon, so a name may itself contain colons; a colon at the start (an
    // empty name) is rejected.
    size_t colon = spec.rfind(':');
    unsigned width = 0;
    unsigned height = 0;
    // Width and height must both parse and lie between 1 and 4096. The cap keeps `rowSize *
    // height` well inside 32 bits: at 4096 by 4096 that is 50331648 bytes.
    if (colon == std::string::npos || colon == 0 ||
        std::sscanf(spec.c_str() + colon + 1, "%ux%u", &width, &height) != 2 || width == 0 ||
        height == 0 || width > 4096 || height > 4096) {
      std::fprintf(stderr,
                   "nivar-patch-pictures: bad picture \"%s\" (want name:WxH, at most 4096)\n",
                   spec.c_str());
      return 1;
    }
    std::string name = spec.substr(0, colon);
    std::vector<uint8_t> bytes = Picture(name, width, height);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The flush result covers both a failed open and a failed write; the first bad picture stops
    // the program, and earlier files stay written.
    if (!file.flush()) {
      std::fprintf(stderr, "nivar-patch-pictures: cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
