/*
 * Builds cursor files byte by byte. Dib turns a CurSpec into an info header, an optional palette,
 * bottom-up colour rows and an AND mask. MakeCurFile puts one such image behind a cursor
 * directory. MakeAniFile wraps ready-made ".cur" files as "icon" chunks in a RIFF "ACON" file with
 * anih and optional rate and seq chunks.
 */
#include "support/cursor_writer.h"

namespace nivar::testing {
namespace {

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string Chunk(const char* id, const std::string& data) {
  std::string s(id, 4);
  Put32(s, static_cast<uint32_t>(data.size()));
  s += data;
  if (data.size() % 2 != 0) s.push_back('\0');
  return s;
}

std::string Dib(const CurSpec& c) {
  std::string s;
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(c.width));
  // The height is doubled because the colour rows and the AND mask are stacked. It stays doubled
  // even when writeMask leaves the mask out.
  Put32(s, static_cast<uint32_t>(c.height * 2));
  Put16(s, 1);
  Put16(s, static_cast<uint32_t>(c.bits));
  for (int i = 0; i < 6; ++i) Put32(s, 0);
  // Always 2^bits entries are written; those past palette.size() are 0.
  if (c.bits <= 8) {
    for (size_t i = 0; i < (size_t{1} << c.bits); ++i)
      Put32(s, i < c.palette.size() ? c.palette[i] : 0);
  }
  // Rows are padded to 32-bit words: width 32 at 4 bits gives (128 + 31) / 32 * 4 = 16 bytes.
  const size_t xorStride = (size_t(c.width) * size_t(c.bits) + 31) / 32 * 4;
  for (int y = c.height - 1; y >= 0; --y) {
    std::string row(xorStride, '\0');
    for (int x = 0; x < c.width; ++x) {
      const uint32_t v = c.pixels[size_t(y) * size_t(c.width) + size_t(x)];
      if (c.bits >= 24) {
        const size_t bytes = size_t(c.bits) / 8;
        // Low byte first, so 0xAARRGGBB is stored as BB GG RR AA; at 24 bits the top byte is
        // dropped.
        for (size_t b = 0; b < bytes; ++b)
          row[size_t(x) * bytes + b] = static_cast<char>(v >> (8 * b));
      } else {
        const size_t bit = size_t(x) * size_t(c.bits);
        // Pixels fill each byte from the high bits down: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned shift = 8 - static_cast<unsigned>(c.bits) - static_cast<unsigned>(bit % 8);
        row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | (v << shift));
      }
    }
    s += row;
  }
  if (!c.writeMask) return s;
  const size_t andStride = (size_t(c.width) + 31) / 32 * 4;
  for (int y = c.height - 1; y >= 0; --y) {
    std::string row(andStride, '\0');
    for (int x = 0; x < c.width; ++x) {
      const size_t i = size_t(y) * size_t(c.width) + size_t(x);
      // Mask bits run from 0x80 down; pixels past andMask.size() stay 0.
      if (i < c.andMask.size() && c.andMask[i] != 0)
        row[size_t(x) / 8] =
            static_cast<char>(static_cast<uint8_t>(row[size_t(x) / 8]) | (0x80 >> (x % 8)));
    }
    s += row;
  }
  return s;
}

}  // namespace

std::string MakeCurFile(const CurSpec& recipe) {
  const std::string image = Dib(recipe);
  std::string s;
  Put16(s, 0);
  Put16(s, 2);
  Put16(s, 1);
  // Only the low byte is kept, so 256 is written as 0.
  s.push_back(static_cast<char>(recipe.width & 0xFF));
  s.push_back(static_cast<char>(recipe.height & 0xFF));
  s.push_back('\0');
  s.push_back('\0');
  Put16(s, static_cast<uint32_t>(recipe.hotX));
  Put16(s, static_cast<uint32_t>(recipe.hotY));
  Put32(s, static_cast<uint32_t>(image.size()));
  // 22 is the 6-byte directory header plus the 16-byte entry, so the image follows the entry
  // directly.
  Put32(s, 22);
  return s + image;
}

std::string MakeAniFile(const AniSpec& recipe) {
  std::string header;
  Put32(header, 36);
  Put32(header, recipe.declaredFrames != 0 ? recipe.declaredFrames
                                           : static_cast<uint32_t>(recipe.frames.size()));
  Put32(header, static_cast<uint32_t>(recipe.sequence.empty() ? recipe.frames.size()
                                                              : recipe.sequence.size()));
  for (int i = 0; i < 4; ++i) Put32(header, 0);
  Put32(header, recipe.jiffies);
  // Flag 2 is added whenever a sequence is given, matching the step count above, which then
  // follows the sequence length.
  Put32(header, recipe.flags | (recipe.sequence.empty() ? 0u : 2u));
  std::string body = Chunk("anih", header);
  if (!recipe.rates.empty()) {
    std::string rates;
    for (uint32_t r : recipe.rates) Put32(rates, r);
    body += Chunk("rate", rates);
  }
  if (!recipe.sequence.empty()) {
    std::string seq;
    for (uint32_t i : recipe.sequence) Put32(seq, i);
    body += Chunk("seq ", seq);
  }
  std::string frames = "fram";
  for (const std::string& f : recipe.frames) frames += Chunk("icon", f);
  body += Chunk("LIST", frames);
  std::string s = "RIFF";
  Put32(s, static_cast<uint32_t>(body.size() + 4));
  return s + "ACON" + body;
}

}  // namespace nivar::testing
