// DrawGlyph per glyph, from the cache and with a fresh rasterisation, against FreeType's own
// render of the same glyph from the same font file in the same run; and the redraw of a whole
// 200-character message, which the message window repeats on every tick.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/plane.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/glyph_cache.h"
#include "text/glyph_source.h"

namespace {

using namespace nivar;
using namespace nivar::text;

constexpr char kAh[] = "\xB0\xA1";
constexpr char32_t kAhUnicode = 0x554A;
constexpr int kCell = 24;  // an 18-point font

struct Fixture {
  FontRecord font = CreateFontRecord({});
  graphics::Plane plane;
  Fixture() { graphics::CreatePlane(plane, 640, 480); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The file and face fontconfig gives for the family the engine's font uses.
FT_Face OpenSameFace(FT_Library library) {
  const std::string family = Glyphs().Metrics(Shared().font.fontHandle).used;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FT_Face face = nullptr;
  FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return face;
}

void BM_DrawGlyphCached(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state)
    benchmark::DoNotOptimize(DrawGlyph(f.font, f.plane, kAh, 10, 10, 0xFFFFFF, 0x202020, 255));
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawGlyphUncached(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    ClearGlyphCache();
    benchmark::DoNotOptimize(DrawGlyph(f.font, f.plane, kAh, 10, 10, 0xFFFFFF, 0x202020, 255));
  }
  state.SetItemsProcessed(state.iterations());
}

// Outlines only, as the engine renders them (the face's embedded bitmaps are not 65-level).
void BM_FreeTypeRender(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = OpenSameFace(library);
  if (face == nullptr) {
    state.SkipWithError("no font file");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kCell);
  for (auto _ : state) {
    FT_Load_Char(face, kAhUnicode, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
  }
  state.SetItemsProcessed(state.iterations());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// 200 different characters in eight lines of 25, the mask of the box cleared first as the
// message window does on every tick.
void BM_RedrawMessage200(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<std::string> characters;
  for (int i = 0; i < 200; ++i)
    characters.push_back({static_cast<char>(0xB0 + i / 90), static_cast<char>(0xA1 + i % 90)});
  const int advance = f.font.advance + f.font.letterSpacing;
  const auto draw = [&] {
    for (int i = 0; i < 200; ++i)
      DrawGlyph(f.font, f.plane, characters[size_t(i)], 20 + (i % 25) * advance,
                20 + (i / 25) * f.font.lineHeight, 0xFFFFFF, 0x202020, 255);
  };
  draw();  // the first tick fills the cache
  for (auto _ : state) {
    for (int y = 20; y < 20 + 8 * f.font.lineHeight; ++y)
      std::fill_n(graphics::MaskRow(f.plane, y) + 20, 25 * advance, uint8_t{0});
    draw();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}

BENCHMARK(BM_DrawGlyphCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGlyphUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawMessage200)->Unit(benchmark::kMillisecond);

}  // namespace
