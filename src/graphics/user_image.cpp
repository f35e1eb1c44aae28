/*
 * Decodes a player's BMP, JPEG or PNG file with stb_image and maps it onto the cover rectangle of
 * a plane. LoadUserImage checks the plane and the name, reads the whole file under a size cap and
 * passes the bytes to DecodeUserImage. That recognises the format by signature, checks the
 * header's dimensions and, for PNG and BMP, the file's structure, then decodes to RGBA and
 * rewrites it as padded BGR rows composited over black. Under the image-load lock the rows are
 * converted into a temporary plane and mapped onto the target.
 */
#include "graphics/user_image.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/locks.h"
#include "core/report.h"
#include "graphics/bmp_format.h"
#include "graphics/graphics_state.h"
#include "graphics/picture_load.h"
#include "graphics/quad_map.h"
#include "platform/encoding.h"

namespace nivar::graphics {

namespace {

enum class Format { kOther, kBmp, kJpeg, kPng };

// Judged by the leading bytes only; the file name's extension plays no part.
Format Sniff(std::span<const uint8_t> b) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return Format::kPng;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::kJpeg;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::kBmp;
  return Format::kOther;
}

uint32_t Le16(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8;
}
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return Le16(b, at) | Le16(b, at + 2) << 16;
}
uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The product is taken in 64 bits: 16384 x 16384 passes the side limits but is 268,435,456 pixels,
// above the 40,000,000 allowed.
bool SizeAllowed(uint32_t w, uint32_t h) {
  return w <= uint32_t{kUserImageMaxSide} && h <= uint32_t{kUserImageMaxSide} &&
         uint64_t{w} * h <= kUserImageMaxPixels;
}

// The PNG decoder refuses very large headers without telling the size, so it is read here.
bool PngSizeAllowed(std::span<const uint8_t> b) {
  // Without IHDR in its usual place the decoder's own verdict stands; width and height are
  // big-endian at offsets 16 and 20.
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return true;
  return SizeAllowed(Be32(b, 16), Be32(b, 20));
}

// The PNG decoder reserves what a chunk's length claims before it finds the bytes missing, so a
// few bytes could make it take gigabytes: every chunk up to the end marker must lie inside the
// file.
bool PngChunksInside(std::span<const uint8_t> b) {
  // Each chunk is length, type, data and checksum, length + 12 bytes; since at never passes the
  // end, the subtraction cannot wrap.
  for (size_t at = 8; b.size() - at >= 8;) {
    const uint64_t length = Be32(b, at);
    if (length + 12 > b.size() - at) return false;  // type, data and checksum
    if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return true;
    at += size_t(length) + 12;
  }
  return true;
}

// The bitmap decoder reads missing pixel rows as zeros, so a cut-off file is caught here: the
// rows the header announces must all be present.
bool BmpRowsPresent(std::span<const uint8_t> b, int w, int h) {
  if (b.size() < 18) return false;
  const uint32_t headerSize = Le32(b, 14);
  // A 12-byte core header keeps the 16-bit bit count at offset 24, the larger headers at 28.
  const size_t bitsAt = headerSize == 12 ? 24 : 28;
  if (b.size() < bitsAt + 2) return false;
  const uint64_t bits = Le16(b, bitsAt);
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
  const uint64_t rowBytes = (uint64_t(w) * bits + 31) / 32 * 4;
  return uint64_t{Le32(b, 10)} + rowBytes * uint64_t(h) <= b.size();
}

// Frees the decoder's buffer on whichever path DecodeUserImage returns.
struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

enum class ReadResult { kOk, kMissing, kTooLarge, kNoMemory };

// Non-regular files, stat errors, open failures and short reads all count as missing; the size cap
// is checked before anything is allocated.
ReadResult ReadUserFile(const std::filesystem::path& path, FileBytes* out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return ReadResult::kMissing;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ReadResult::kMissing;
  if (size > kUserImageMaxFileBytes) return ReadResult::kTooLarge;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return ReadResult::kMissing;
  out->size = static_cast<size_t>(size);
  // An empty file still gets one byte so data is not null; it reads as kOk and is then refused as
  // unsupported.
  out->data.reset(new (std::nothrow) uint8_t[out->size == 0 ? 1 : out->size]);
  if (!out->data) {
    std::fclose(f);
    return ReadResult::kNoMemory;
  }
  const size_t n = std::fread(out->data.get(), 1, out->size, f);
  std::fclose(f);
  return n == out->size ? ReadResult::kOk : ReadResult::kMissing;
}

bool NameAcceptable(std::string_view utf8) {
  // Rejects empty and dot names and any slash, backslash or NUL, so the name joins the folder as
  // one bare entry.
  return !utf8.empty() && utf8 != "." && utf8 != ".." &&
         utf8.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The cover's corner pixels: a picture of the cover's size lands on itself.
constexpr QuadCorners kCoverCorners{
    {{0, 0}, {kCoverWidth - 1, 0}, {kCoverWidth - 1, kCoverHeight - 1}, {0, kCoverHeight - 1}}};

}  // namespace

const char* DecodeErrorText(DecodeError error) {
  switch (error) {
    case DecodeError::kNone:
      return "";
    case DecodeError::kUnsupported:
      return "不支持的图片格式";
    case DecodeError::kTooLarge:
      return "图片尺寸过大";
    case DecodeError::kDamaged:
      return "图片数据损坏";
    case DecodeError::kNoMemory:
      return "无法创建解码用内存";
  }
  return "";
}

DecodedImage DecodeUserImage(std::span<const uint8_t> bytes) {
  DecodedImage out;
  const Format format = Sniff(bytes);
  if (format == Format::kOther) {
    out.error = DecodeError::kUnsupported;
    return out;
  }
  // The cap also keeps the size within int for the stb calls below.
  if (bytes.size() > kUserImageMaxFileBytes) {
    out.error = DecodeError::kTooLarge;
    return out;
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads the header only. When that fails, a PNG whose header announces a size over the limits is
  // reported as too large rather than damaged.
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) || w < 1 || h < 1) {
    out.error = format == Format::kPng && !PngSizeAllowed(bytes) ? DecodeError::kTooLarge
                                                                 : DecodeError::kDamaged;
    return out;
  }
  if (!SizeAllowed(uint32_t(w), uint32_t(h))) {
    out.error = DecodeError::kTooLarge;
    return out;
  }
  if ((format == Format::kBmp && !BmpRowsPresent(bytes, w, h)) ||
      (format == Format::kPng && !PngChunksInside(bytes))) {
    out.error = DecodeError::kDamaged;
    return out;
  }
  StbPixels rgba;
  int dw = 0, dh = 0;
  // Asks for four channels whatever the file holds; channels receives the file's own count.
  rgba.data = stbi_load_from_memory(bytes.data(), length, &dw, &dh, &channels, 4);
  if (rgba.data == nullptr) {
    const char* reason = stbi_failure_reason();
    out.error = reason != nullptr && std::strcmp(reason, "outofmem") == 0 ? DecodeError::kNoMemory
                                                                          : DecodeError::kDamaged;
    return out;
  }
  if (dw != w || dh != h) {
    out.error = DecodeError::kDamaged;
    return out;
  }
  const size_t rowBytes = BmpRowBytes(24, w);
  out.size = rowBytes * size_t(h);
  // Zero-initialised, so the row padding bytes are 0.
  out.rows.reset(new (std::nothrow) uint8_t[out.size]());
  if (!out.rows) {
    out.size = 0;
    out.error = DecodeError::kNoMemory;
    return out;
  }
  for (size_t y = 0; y < size_t(h); ++y) {
    const stbi_uc* in = rgba.data + y * size_t(w) * 4;
    uint8_t* row = out.rows.get() + y * rowBytes;
    for (size_t x = 0; x < size_t(w); ++x, in += 4) {
      const uint32_t a = in[3];
      for (int c = 0; c < 3; ++c)
        row[3 * x + size_t(c)] = static_cast<uint8_t>((in[2 - c] * a + 127) / 255);
    }
  }
  out.header.biWidth = w;
  out.header.biHeight = h;
  out.header.biBitCount = 24;
  out.header.biSizeImage = static_cast<uint32_t>(out.size);
  return out;
}

bool LoadUserImage(const std::string& folder, std::string_view fileNameGbk, Plane& plane,
                   [[maybe_unused]] int mode) {
  // While drawing is suspended nothing is read or reported.
  if (Graphics().drawingSuspended.load() != 0) return false;
  if (PlaneWidth(plane) < kCoverWidth || PlaneHeight(plane) < kCoverHeight) return false;
  // Converted first: a GBK trail byte may be 0x5C, which is no '\' in the name.
  const std::string name = platform::GbkToUtf8(fileNameGbk);
  if (!NameAcceptable(name)) {
    ReportError("图片文件名无效: " + name);
    return false;
  }
  FileBytes file;
  switch (ReadUserFile(std::filesystem::path(folder) / name, &file)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      return false;
    case ReadResult::kTooLarge:
      ReportError("无法读取图片: " + name + "（文件过大）");
      return false;
    case ReadResult::kNoMemory:
      ReportError("无法创建解码用内存");
      return false;
  }
  const DecodedImage image = DecodeUserImage({file.data.get(), file.size});
  // The file bytes are released before any plane is created, so the two are not held together.
  file.data.reset();
  // Memory failures are reported without the file name.
  if (image.error == DecodeError::kNoMemory) {
    ReportError(DecodeErrorText(image.error));
    return false;
  }
  if (image.error != DecodeError::kNone) {
    ReportError("无法读取图片: " + name + "（" + DecodeErrorText(image.error) + "）");
    return false;
  }

  platform::LockGuard lock(Locks().imageLoad);
  Plane work;
  if (!CreatePlane(work, image.header.biWidth, image.header.biHeight, false)) {
    ReportError("无法创建解码用内存");
    return false;
  }
  // Success needs both the conversion and the mapping; the work plane is freed either way.
  const bool done = ConvertBitmap(work, image.header, image.rows.get(), image.size, nullptr,
                                  true) == ConvertResult::kOk &&
                    MapToQuad(plane, kCoverCorners, work, 0, 0, image.header.biWidth,
                              image.header.biHeight, false) == 1;
  FreePlane(work);
  return done;
}

}  // namespace nivar::graphics
