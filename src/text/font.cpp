#include "text/font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "core/config.h"
#include "core/locks.h"
#include "core/report.h"
#include "platform/encoding.h"
#include "text/cp936.h"
#include "text/glyph_cache.h"
#include "text/glyph_source.h"
#include "text/message_window.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr int32_t kDrawingPlaneSide = 200;
constexpr uint16_t kTestCharacter = 0x82A0;  // measured for the record's advance
constexpr uint8_t kPitchAndFamily = 49;      // fixed pitch, modern family
constexpr uint8_t kGb2312CharSet = 134;

// The logical font's height at 96 dpi.
int32_t CellHeight(int32_t size) {
  return size * 4 / 3;
}

// floor(size * 1.2), exactly, and without overflow for sizes no font can have.
int32_t WideSize(int32_t size) {
  const int64_t six = int64_t{size} * 6;
  const int64_t wide = six >= 0 ? six / 5 : -((-six + 4) / 5);
  return static_cast<int32_t>(std::clamp<int64_t>(wide, INT32_MIN, INT32_MAX));
}

// The layout of the system's 56-byte text-metrics record, kept with the font.
struct TextMetricImage {
  int32_t height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth,
      weight, overhang, digitizedAspectX, digitizedAspectY;
  uint8_t firstChar, lastChar, defaultChar, breakChar, italic, underlined, struckOut,
      pitchAndFamily, charSet;
};
static_assert(sizeof(TextMetricImage) == sizeof(FontRecord::textMetrics));

void FillTextMetrics(FontRecord& f, int32_t cell) {
  TextMetricImage m;
  std::memset(&m, 0, sizeof m);
  m.height = cell;
  m.ascent = f.ascent;
  m.descent = f.descent;
  m.aveCharWidth = cell / 2;
  m.maxCharWidth = cell;
  m.weight = f.weight;
  m.digitizedAspectX = m.digitizedAspectY = 96;
  m.firstChar = 0x20;
  m.lastChar = 0xFE;
  m.defaultChar = m.breakChar = 0x20;
  m.italic = f.italic != 0 ? 1 : 0;
  m.pitchAndFamily = kPitchAndFamily;
  m.charSet = kGb2312CharSet;
  std::memcpy(f.textMetrics, &m, sizeof m);
}

// A face that no source can make is reported once per name, not for every font of the table.
std::string MissingFace(std::string_view face) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard lock(mutex);
  if (!reported.emplace(face).second) return {};
  return "No font could be made for the face \"" + platform::GbkToUtf8(face) + "\"";
}

struct Built {
  FontRecord font;
  std::string problem;  // reported once the text lock is released
};

// The parameters and the face; the metrics stay as they were when no face can be made.
Built Build(FontRecord f, const FontParams& p) {
  f.scale = 1.0;
  f.weight = p.weight;
  f.italic = p.italic;
  f.size = p.size;
  f.letterSpacing = p.letterSpacing;
  f.lineHeight = p.lineHeight;
  f.lineGap = p.lineGap;
  f.wideSize = WideSize(p.size);
  std::memset(f.face, 0, sizeof f.face);
  const std::string_view name = p.face.substr(0, std::min(p.face.find('\0'), kFaceNameSize - 1));
  std::memcpy(f.face, name.data(), name.size());
  f.textAlpha = p.textAlpha;
  f.outlineOn = p.outlineOn;
  f.outlineAlpha = p.outlineAlpha;
  f.fontHandle = 0;
  f.previousFont = 0;
  f.grayGlyphs = 0;
  f.drawingPlane[0] = f.drawingPlane[1] = 0;
  if (p.size < 1 || p.size > kMaxFontSize)
    return {f, "Font size " + std::to_string(p.size) + " is outside 1 .. " +
                   std::to_string(kMaxFontSize)};
  const int32_t cell = CellHeight(p.size);
  GlyphSource& source = Glyphs();
  const int face = source.OpenFace({std::string(name), cell, p.weight, p.italic != 0});
  if (face == 0) return {f, MissingFace(name)};
  const FaceMetrics metrics = source.Metrics(face);
  f.fontHandle = face;
  f.ascent = metrics.ascent;
  f.descent = metrics.descent;
  GlyphImage test;
  f.grayGlyphs = source.Glyph(face, CodeToUnicode(kTestCharacter), false, &test) ? 1 : 0;
  f.advance = f.grayGlyphs != 0 ? test.advance : 0;
  f.drawingPlane[0] = f.drawingPlane[1] = kDrawingPlaneSide;
  FillTextMetrics(f, cell);
  return {f, {}};
}

FontRecord Reported(Built built) {
  if (!built.problem.empty()) ReportError(built.problem);
  return built.font;
}

// One step of the start-up's table: every index in [first, last], font numbers index - 3.
void FillRange(int first, int last, const FontParams& p) {
  FontRecord* fonts = Text().fonts;
  for (int i = first; i <= last; ++i) fonts[i] = RecreateFont(fonts[i], p);
}

int32_t ReadMaxFont() {
  // Read with its sign, so a negative value is reported rather than taken as 0.
  const std::string value = ReadConfigString("CharState", "MaxFont", "20");
  int32_t n = 0;
  ini::ParseIntList(value, &n, 1);
  return n;
}

}  // namespace

FontRecord CreateFontRecord(const FontParams& p) {
  Built built;
  {
    platform::LockGuard lock(Locks().text);
    built = Build(FontRecord{}, p);
  }
  return Reported(std::move(built));
}

FontRecord RecreateFont(const FontRecord& old, const FontParams& p) {
  Built built;
  {
    platform::LockGuard lock(Locks().text);
    // The new face opens before the old one closes, so a font file both use stays open.
    built = Build(old, p);
    FontRecord released = old;
    FreeFontRecord(released);
  }
  return Reported(std::move(built));
}

void FreeFontRecord(FontRecord& font) {
  platform::LockGuard lock(Locks().text);
  if (font.fontHandle != 0) {
    ForgetFace(font.fontHandle);
    Glyphs().CloseFace(font.fontHandle);
  }
  font.fontHandle = 0;
  font.previousFont = 0;
  font.drawingPlane[0] = font.drawingPlane[1] = 0;
}

FontRecord* FontByNumber(int n) {
  TextState& t = Text();
  const int64_t index = int64_t{n} + 3;
  if (index < 0 || index >= int64_t{t.maxFont} + 3) return nullptr;
  return &t.fonts[index];
}

void FillFontTable(int32_t maxFont) {
  if (maxFont < 0 || maxFont > kMaxFontLimit) {
    const int32_t used = std::clamp(maxFont, 0, kMaxFontLimit);
    ReportError("NIVAR.INI: \"MaxFont\" = " + std::to_string(maxFont) + " is outside 0 .. " +
                std::to_string(kMaxFontLimit) + "; using " + std::to_string(used));
    maxFont = used;
  }
  TextState& t = Text();
  for (FontRecord& f : t.fonts) {
    FreeFontRecord(f);
    f = FontRecord{};
  }
  t.maxFont = maxFont;
  const int half = maxFont / 2;
  FontParams hei18;
  hei18.letterSpacing = hei18.lineGap = 1;
  FontParams song18 = hei18;
  song18.weight = 800;
  song18.face = kFaceSong;
  FontParams hei16;
  hei16.size = 16;
  hei16.lineHeight = 21;
  FontParams ruby;
  ruby.size = 8;
  ruby.lineHeight = 12;
  FontParams song8 = ruby;
  song8.weight = 800;
  song8.face = kFaceSong;
  FillRange(3, half + 1, hei18);
  FillRange(half + 3, maxFont + 1, song18);
  FillRange(half + 2, half + 2, hei16);
  FillRange(maxFont + 2, maxFont + 2, hei16);
  FillRange(half, half, ruby);
  FillRange(maxFont, maxFont, song8);
}

void StartFonts() {
  TextState& t = Text();
  const int32_t defaults[kCharWaitCount] = {7, 7, 3, 5, 3, 3};
  for (int i = 0; i < kCharWaitCount; ++i)
    t.charWait[i] = ReadConfigInt("CharState", "CHARWAIT-" + std::to_string(i), defaults[i]);
  FillFontTable(ReadMaxFont());
  StartMessageWindow();
}

}  // namespace nivar::text
