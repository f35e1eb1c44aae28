/*
 * Parses cursor files into CursorImage frames. ParseCursorFile sends RIFF "ACON" data to
 * ParseAnimated and everything else to ParseIconDirectory. ParseAnimated walks the RIFF chunks and
 * hands each "icon" frame to ParseIconDirectory, which picks one directory entry and decodes it as
 * PNG through libpng or as a bitmap with a mask. Offsets are checked with the Bytes view's Has
 * before reading, and any failure leaves an empty image and a reason.
 */
#include "platform/cursor_file.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace nivar::platform {
namespace {

constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kJiffiesPerSecond = 60;  // an ".ani" rate counts sixtieths of a second
constexpr uint32_t kIconFramesFlag = 1;     // "anih" flags: the frames are icon resources
// Caps both the sequence and the rate list at four steps per allowed frame, 4096 in all.
constexpr size_t kMaxSteps = 4 * kCursorMaxFrames;

// A bounds-checked view of the file's bytes.
struct Bytes {
  const uint8_t* data;
  size_t size;

  // Comparing count with size - offset, after checking offset, avoids an overflowing offset +
  // count.
  bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
  // Little-endian reads with no checks of their own; callers prove the range with Has first.
  uint16_t U16(size_t o) const { return static_cast<uint16_t>(data[o] | data[o + 1] << 8); }
  uint32_t U32(size_t o) const {
    return uint32_t{data[o]} | uint32_t{data[o + 1]} << 8 | uint32_t{data[o + 2]} << 16 |
           uint32_t{data[o + 3]} << 24;
  }
  bool Tag(size_t o, const char* tag) const {
    return Has(o, 4) && std::memcmp(data + o, tag, 4) == 0;
  }
  // No bounds check here; callers validate o and n with Has before taking the view.
  Bytes Sub(size_t o, size_t n) const { return {data + o, n}; }
};

bool Fail(std::string* error, const char* why) {
  *error = why;
  return false;
}

bool DecodePng(Bytes b, CursorFrame* frame, std::string* error) {
  png_image image;
  // The simplified libpng API needs the structure zeroed with only its version set before a read
  // begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, b.data, b.size))
    return Fail(error, "the PNG image of the cursor cannot be read");
  // Sides are checked before allocating, so the buffer never exceeds 256 x 256 x 4 bytes.
  if (image.width == 0 || image.height == 0 || image.width > kCursorMaxSide ||
      image.height > kCursorMaxSide) {
    png_image_free(&image);
    return Fail(error, "the cursor image is larger than 256 x 256");
  }
  // libpng converts whatever the file holds to 8-bit RGBA, matching CursorFrame's layout.
  image.format = PNG_FORMAT_RGBA;
  frame->width = static_cast<int>(image.width);
  frame->height = static_cast<int>(image.height);
  frame->rgba.assign(size_t{image.width} * image.height * 4, 0);
  // A row stride of 0 lets libpng use packed rows of width x 4 bytes.
  if (!png_image_finish_read(&image, nullptr, frame->rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return Fail(error, "the PNG image of the cursor is damaged");
  }
  return true;
}

// A device-independent bitmap of an icon resource: the colour picture, then the 1-bit AND mask,
// both bottom-up, under a header whose height counts both.
bool DecodeDib(Bytes b, CursorFrame* frame, std::string* error) {
  // The 40-byte header holds every field read below.
  if (!b.Has(0, 40)) return Fail(error, "the cursor image header is cut short");
  const uint32_t headerSize = b.U32(0);
  const auto width = static_cast<int32_t>(b.U32(4));
  const auto doubledHeight = static_cast<int32_t>(b.U32(8));
  const uint16_t bits = b.U16(14);
  const uint32_t compression = b.U32(16);
  const uint32_t colorsUsed = b.U32(32);
  if (headerSize < 40 || !b.Has(0, headerSize))
    return Fail(error, "the cursor image header is damaged");
  // The stored height covers picture and mask, so the real height is half; a doubled height of 1
  // halves to 0 and is refused.
  if (width <= 0 || width > kCursorMaxSide || doubledHeight <= 0 ||
      doubledHeight / 2 > kCursorMaxSide || doubledHeight / 2 == 0)
    return Fail(error, "the cursor image has an unusable size");
  if (compression != 0) return Fail(error, "the cursor image is compressed");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Fail(error, "the cursor image has an unusable colour depth");
  const int height = doubledHeight / 2;

  size_t paletteCount = 0;
  if (bits <= 8) {
    const size_t most = size_t{1} << bits;
    // A colours-used count of 0 means a full palette, e.g. 16 entries at 4 bits.
    paletteCount = colorsUsed == 0 ? most : colorsUsed;
    if (paletteCount > most) return Fail(error, "the cursor palette is too long");
  }
  const size_t paletteAt = headerSize;
  const size_t xorAt = paletteAt + 4 * paletteCount;
  // Rows pad to 4 bytes: width 32 at 4 bits gives (128 + 31) / 32 * 4 = 16 bytes.
  const size_t xorStride = (size_t(width) * bits + 31) / 32 * 4;
  const size_t andAt = xorAt + xorStride * size_t(height);
  // The 1-bit mask of a 32-wide image takes (32 + 31) / 32 * 4 = 4 bytes a row.
  const size_t andStride = (size_t(width) + 31) / 32 * 4;
  // The palette ends at xorAt, so this check also proves the palette lies inside the data.
  if (!b.Has(xorAt, xorStride * size_t(height)))
    return Fail(error, "the cursor image data is cut short");
  // 32-bit pictures carry their own alpha; some writers leave the AND mask out.
  const bool hasMask = b.Has(andAt, andStride * size_t(height));
  if (!hasMask && bits != 32) return Fail(error, "the cursor mask is cut short");

  frame->width = width;
  frame->height = height;
  frame->rgba.assign(size_t(width) * size_t(height) * 4, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so output row y reads stored row height - 1 - y.
    const size_t row = xorAt + xorStride * size_t(height - 1 - y);
    uint8_t* out = frame->rgba.data() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x, out += 4) {
      uint8_t blue = 0, green = 0, red = 0, alpha = 255;
      if (bits >= 24) {
        // Pixels are 3 bytes at 24 bits and 4 at 32, in blue, green, red (alpha) order.
        const size_t p = row + size_t(x) * (bits / 8);
        blue = b.data[p];
        green = b.data[p + 1];
        red = b.data[p + 2];
        if (bits == 32) {
          alpha = b.data[p + 3];
          anyAlpha = anyAlpha || alpha != 0;
        }
      } else {
        const size_t bit = size_t(x) * bits;
        // Indices pack from the high bits: at 4 bits, x = 3 is bit 12, byte 1, shift 8 - 4 - 4 =
        // 0, the low nibble.
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
        const size_t index = (b.data[row + bit / 8] >> shift) & ((1u << bits) - 1);
        // An index past the palette leaves the pixel opaque black instead of reading beyond the
        // palette.
        if (index < paletteCount) {
          const size_t p = paletteAt + 4 * index;
          blue = b.data[p];
          green = b.data[p + 1];
          red = b.data[p + 2];
        }
      }
      out[0] = red;
      out[1] = green;
      out[2] = blue;
      out[3] = alpha;
    }
  }
  // A 32-bit picture whose alpha is zero throughout predates alpha: its mask alone decides.
  if (bits == 32 && !anyAlpha) {
    // Made opaque first, so the mask pass below decides which pixels are transparent.
    for (size_t i = 3; i < frame->rgba.size(); i += 4) frame->rgba[i] = 255;
  }
  // Per-pixel alpha takes precedence over the mask; without a mask there is nothing further to
  // apply.
  if (anyAlpha || !hasMask) return true;
  for (int y = 0; y < height; ++y) {
    const size_t row = andAt + andStride * size_t(height - 1 - y);
    uint8_t* out = frame->rgba.data() + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x, out += 4) {
      // Mask bits run from the high bit; a clear bit keeps the pixel, and a set bit over black
      // makes it transparent.
      if (((b.data[row + size_t(x) / 8] >> (7 - x % 8)) & 1) == 0) continue;
      // A set mask bit over a coloured pixel inverts the screen, which a colour cursor cannot;
      // it is drawn black so the shape stays visible.
      const bool inverts = out[0] != 0 || out[1] != 0 || out[2] != 0;
      out[0] = out[1] = out[2] = 0;
      out[3] = inverts ? 255 : 0;
    }
  }
  return true;
}

// An icon directory (".cur" type 2 with hotspots, ".ico" type 1): the entry nearest the usual
// 32 x 32 size is taken.
bool ParseIconDirectory(Bytes b, CursorFrame* frame, std::string* error) {
  // The header is reserved 0, type 1 or 2, and an entry count; 16-byte entries follow from offset
  // 6.
  if (!b.Has(0, 6) || b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2))
    return Fail(error, "not a cursor file");
  const bool isCursor = b.U16(2) == 2;
  const size_t count = b.U16(4);
  if (count == 0) return Fail(error, "the cursor file holds no image");
  if (!b.Has(6, 16 * count)) return Fail(error, "the cursor directory is cut short");
  size_t best = 0;
  int bestScore = -1;
  for (size_t i = 0; i < count; ++i) {
    // A stored width of 0 stands for 256.
    const int side = b.data[6 + 16 * i] == 0 ? 256 : b.data[6 + 16 * i];
    // 32 beats every size, else the largest wins; ties keep the first entry. Widths 16, 48, 32
    // pick the third.
    const int score = side == 32 ? 1000 : side;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  const size_t entry = 6 + 16 * best;
  // Entry bytes 8 and 12 give the image's length and file offset; for cursors, bytes 4 and 6 give
  // the hotspot.
  const size_t length = b.U32(entry + 8);
  const size_t offset = b.U32(entry + 12);
  // The length of at least 8 is needed by the signature compare below.
  if (!b.Has(offset, length) || length < 8)
    return Fail(error, "the cursor image lies outside the file");
  const Bytes image = b.Sub(offset, length);
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const bool ok = std::memcmp(image.data, kPngSignature, 8) == 0 ? DecodePng(image, frame, error)
                                                                 : DecodeDib(image, frame, error);
  if (!ok) return false;
  // Icon files have no hotspot, so it is the top-left corner.
  frame->hotX = isCursor ? b.U16(entry + 4) : 0;
  frame->hotY = isCursor ? b.U16(entry + 6) : 0;
  // Checked after decoding, since only then is the frame size known.
  if (frame->hotX >= frame->width || frame->hotY >= frame->height)
    return Fail(error, "the cursor hotspot lies outside the image");
  return true;
}

uint32_t JiffiesToMs(uint32_t jiffies) {
  // A zero rate would switch frames without pause.
  if (jiffies == 0) jiffies = 1;
  // A rate of 6 gives 6 x 1000 / 60 = 100 ms; the 64-bit product cannot overflow.
  return static_cast<uint32_t>(uint64_t{jiffies} * kMsPerSecond / kJiffiesPerSecond);
}

std::vector<uint32_t> ReadDwords(Bytes chunk) {
  std::vector<uint32_t> values;
  // One value past kMaxSteps is enough for ParseAnimated to see an oversized sequence and refuse
  // it.
  for (size_t o = 0; o + 4 <= chunk.size && values.size() < kMaxSteps + 1; o += 4)
    values.push_back(chunk.U32(o));
  return values;
}

// The frames of a LIST "fram" chunk, each an "icon" chunk holding a cursor file.
bool ReadFrameList(Bytes list, CursorImage* out, std::string* error) {
  // Starts at 4 to skip the "fram" list type.
  for (size_t o = 4; o < list.size;) {
    if (!list.Has(o, 8)) return Fail(error, "an animated cursor frame is cut short");
    const size_t length = list.U32(o + 4);
    if (!list.Has(o + 8, length)) return Fail(error, "an animated cursor frame is cut short");
    if (list.Tag(o, "icon")) {
      // Checked before parsing, so the frame count never passes kCursorMaxFrames.
      if (out->frames.size() == kCursorMaxFrames)
        return Fail(error, "the animated cursor has too many frames");
      CursorFrame frame;
      if (!ParseIconDirectory(list.Sub(o + 8, length), &frame, error)) return false;
      out->frames.push_back(std::move(frame));
    }
    // RIFF chunks are padded to even length, so an odd length skips one more byte.
    o += 8 + length + (length & 1);
  }
  return true;
}

bool ParseAnimated(Bytes b, CursorImage* out, std::string* error) {
  // The RIFF size counts bytes after the first 8; a larger claim is clipped to the data.
  const size_t end = std::min<size_t>(b.size, size_t{b.U32(4)} + 8);
  bool haveHeader = false;
  uint32_t defaultJiffies = 0, flags = 0;
  std::vector<uint32_t> rates, sequence;
  // Chunks begin after the 12-byte RIFF header and its "ACON" form type.
  for (size_t o = 12; o < end;) {
    if (!b.Has(o, 8) || o + 8 > end) return Fail(error, "the animated cursor is cut short");
    const size_t length = b.U32(o + 4);
    // Subtracting avoids overflow in o + 8 + length; o + 8 <= end was checked just before.
    if (length > end - o - 8) return Fail(error, "the animated cursor is cut short");
    const Bytes chunk = b.Sub(o + 8, length);
    if (b.Tag(o, "anih")) {
      if (length < 36) return Fail(error, "the animated cursor header is cut short");
      // Header offsets 28 and 32 hold the default rate and the flags.
      defaultJiffies = chunk.U32(28);
      flags = chunk.U32(32);
      haveHeader = true;
    } else if (b.Tag(o, "rate")) {
      rates = ReadDwords(chunk);
    } else if (b.Tag(o, "seq ")) {
      sequence = ReadDwords(chunk);
    } else if (b.Tag(o, "LIST") && chunk.Tag(0, "fram")) {
      if (!ReadFrameList(chunk, out, error)) return false;
    }
    o += 8 + length + (length & 1);
  }
  if (!haveHeader) return Fail(error, "the animated cursor has no header");
  // Frames stored as raw bitmaps, not icon files, are not decoded.
  if ((flags & kIconFramesFlag) == 0)
    return Fail(error, "the animated cursor holds raw frames, not icons");
  if (out->frames.empty()) return Fail(error, "the animated cursor holds no frame");
  if (sequence.empty()) {
    // Without a "seq " chunk, each frame plays once in stored order.
    for (uint32_t i = 0; i < out->frames.size(); ++i) sequence.push_back(i);
  }
  if (sequence.size() > kMaxSteps) return Fail(error, "the animated cursor has too many steps");
  for (uint32_t index : sequence) {
    if (index >= out->frames.size())
      return Fail(error, "the animated cursor's sequence names a missing frame");
  }
  out->sequence = sequence;
  out->stepMs.clear();
  for (size_t i = 0; i < sequence.size(); ++i)
    out->stepMs.push_back(JiffiesToMs(i < rates.size() ? rates[i] : defaultJiffies));
  return true;
}

}  // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage* out, std::string* error) {
  *out = CursorImage{};
  const Bytes b{data, size};
  bool ok = false;
  if (b.Tag(0, "RIFF") && b.Has(0, 12) && b.Tag(8, "ACON")) {
    ok = ParseAnimated(b, out, error);
  } else {
    CursorFrame frame;
    ok = ParseIconDirectory(b, &frame, error);
    if (ok) {
      out->frames.push_back(std::move(frame));
      out->sequence = {0};
      // A static cursor's single step has no duration.
      out->stepMs = {0};
    }
  }
  // A failed parse may already have pushed frames, so the output is emptied again.
  if (!ok) *out = CursorImage{};
  return ok;
}

bool LoadCursorFile(const std::string& path, CursorImage* out, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Fail(error, "the cursor file cannot be opened");
  const std::streamoff size = in.tellg();
  // Opened at the end, tellg gives the size or -1 on failure; the 16 MiB cap bounds the
  // allocation.
  if (size < 0 || static_cast<uint64_t>(size) > kCursorMaxFileBytes)
    return Fail(error, "the cursor file is too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
    return Fail(error, "the cursor file cannot be read");
  return ParseCursorFile(bytes.data(), bytes.size(), out, error);
}

}  // namespace nivar::platform
